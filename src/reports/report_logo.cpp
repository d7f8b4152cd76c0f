/*
 * Decodes an image file with Qt, shrinks it when it is too wide, and separates the pixels into the
 * packed colour and alpha planes that PdfDocument::load_rgb_image takes.
 */
#include "reports/report_logo.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace quelvo::reports {

std::optional<LogoPixels> logo_pixels(const QString& path, int max_width) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QImageReader reader(path);
    QImage decoded = reader.read();
    if (decoded.isNull())
        return std::nullopt;
    // Taken before scaling, because the drawn proportions are computed from it.
    const QSize source = decoded.size();
    if (max_width > 0 && decoded.width() > max_width)
        decoded = decoded.scaledToWidth(max_width, Qt::SmoothTransformation);
    // This format keeps its bytes in the order R, G, B, A on every platform, which the copy loop
    // below relies on.
    const QImage image = decoded.convertToFormat(QImage::Format_RGBA8888);
    LogoPixels out;
    out.width = image.width();
    out.height = image.height();
    out.source_width = source.width();
    out.source_height = source.height();
    const qsizetype pixels = qsizetype(out.width) * out.height;
    out.rgb.resize(pixels * 3);
    out.alpha.resize(pixels);
    char* rgb = out.rgb.data();
    char* alpha = out.alpha.data();
    bool opaque = true;
    for (int y = 0; y < out.height; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < out.width; ++x, line += 4) {
            *rgb++ = static_cast<char>(line[0]);
            *rgb++ = static_cast<char>(line[1]);
            *rgb++ = static_cast<char>(line[2]);
            *alpha++ = static_cast<char>(line[3]);
            opaque = opaque && line[3] == 255;
        }
    }
    // An empty plane tells the caller that no soft mask is needed.
    if (opaque)
        out.alpha.clear();
    return out;
}

}  // namespace quelvo::reports
