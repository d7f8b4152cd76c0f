#pragma once

// The line chart's drawing helpers: lines that stay sharp at any scaling, thick lines drawn
// fast, and the marks of its points.

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointF>

#include <vector>

namespace quelvo::chart {

// Device pixels per logical pixel of what the painter draws on.
double device_ratio(const QPainter& painter);

// The device rows (or columns) that a line `width` logical px thick at `at` covers: whole
// device pixels, at least one, so that it stays sharp at any scaling. In logical px.
struct Band {
    double start;
    double thickness;
};
Band crisp_band(const QPainter& painter, double at, double width);

// A crisp line across [from, to] at `at`, horizontal when `horizontal`, else vertical.
void crisp_line(QPainter& painter, bool horizontal, double at, double from, double to,
                const QColor& colour, double width = 1);

// A pen one device pixel wide: the raster engine draws those with its fast line drawer, where
// a wider antialiased pen goes through its general path filler, a hundred times slower for
// long slanted lines.
QPen hairline(const QColor& colour);

// The segments of a polyline `width` logical px thick as hairlines side by side, half a device
// pixel apart across each segment (a whole pixel apart, they leave a lighter seam between
// them). The dots at the points cover the joins.
QList<QLineF> thick_line(const std::vector<QPointF>& points, double width, double ratio);

// A five-pointed star of outer radius `outer` around `centre`.
QPainterPath star(QPointF centre, double outer);

// A dot (or a star) of `radius` filled with `fill` and edged with `edge`, drawn once per colour
// and scaling into a pixmap of whole device pixels: placing a pixmap costs a fraction of
// drawing the shape again, and hundreds are drawn at every paint.
QPixmap mark_sprite(const QColor& fill, const QColor& edge, double radius, bool star_shape,
                    double ratio);

// Draws `sprite` centred on `at`, on whole device pixels.
void draw_sprite(QPainter& painter, const QPixmap& sprite, QPointF at, double ratio);

}  // namespace quelvo::chart
