#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quelvo::reports {

// A logo decoded by Qt into 8-bit samples: RGB rows and, when any pixel is not fully opaque,
// the matching alpha rows.
struct LogoPixels {
    int width = 0;  // of the samples
    int height = 0;
    int source_width = 0;  // of the file, which sets the drawn shape
    int source_height = 0;
    QByteArray rgb;    // width * height * 3
    QByteArray alpha;  // width * height, or empty for an opaque image
};

// Nothing when the file is missing or cannot be decoded. Any format Qt reads will do
// (interlaced or 16-bit PNG, JPEG...): the PDF gets plain 8-bit samples, never the file.
// A wider image is scaled down to max_width pixels (keeping its shape), so a large logo file
// neither slows the report down nor swells it.
std::optional<LogoPixels> logo_pixels(const QString& path, int max_width);

}  // namespace quelvo::reports
