#pragma once

#include <QImage>
#include <QSize>

namespace quelvo {

// Separable Lanczos-3 resampling (premultiplied alpha, rows split over the cores).
// Returns a Format_ARGB32_Premultiplied image of `target` size, or a null image when either
// size is empty or the memory for the result cannot be had.
QImage lanczos3_scale(const QImage& source, QSize target);

}  // namespace quelvo
