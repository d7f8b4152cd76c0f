/*
 * Forwards scaling to the Lanczos-3 resampler and fits sizes into boxes.
 */
#include "imaging/resample.h"

#include "imaging/lanczos.h"

namespace quelvo {

QImage RESAMPLE_FILTER(const QImage& source, QSize target) {
    return lanczos3_scale(source, target);
}

QSize fit_within(QSize size, QSize box) {
    if (size.isEmpty())
        return size;
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    // Integer division can give zero: 1000x1 in 100x100 becomes 100x0, raised to 100x1.
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace quelvo
