#pragma once

// The application's image scaling: sizes fitted into a box, and the resampler every screen
// scales its pictures with.

#include <QImage>
#include <QSize>

namespace quelvo {

// Our Lanczos-3 resampler (lanczos.h), under the name the screens use.
QImage RESAMPLE_FILTER(const QImage& source, QSize target);

// Fits `size` within `box`, keeping the aspect ratio and never enlarging.
QSize fit_within(QSize size, QSize box);

}  // namespace quelvo
