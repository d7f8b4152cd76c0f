#include "imaging/lanczos.h"

namespace quelvo {

// Not built yet: Qt's smooth scaling stands in.
QImage lanczos3_scale(const QImage& source, QSize target) {
    if (source.isNull() || target.isEmpty())
        return {};
    return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace quelvo
