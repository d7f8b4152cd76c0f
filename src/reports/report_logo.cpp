#include "reports/report_logo.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace quelvo::reports {

namespace {

// True when any pixel is not fully opaque; a format with an alpha channel alone is not enough.
bool has_transparency(const QImage& image) {
    if (!image.hasAlphaChannel())
        return false;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* line = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            if (line[4 * x + 3] != 255)
                return true;
        }
    }
    return false;
}

}  // namespace

QByteArray logo_png_bytes(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.convertToFormat(has_transparency(image) ? QImage::Format_RGBA8888
                                                          : QImage::Format_RGB888);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return png;
}

}  // namespace quelvo::reports
