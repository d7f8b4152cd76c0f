/*
 * Fits the chart's lines and marks to device pixels. Upright and level lines and sprite positions
 * are multiplied by the scaling, rounded there and divided back to logical px, while slanted lines
 * become bundles of parallel strands. A sprite has to be placed with the same ratio it was made
 * for, or it lands off centre.
 */
#include "widgets/line_chart_drawing.h"

#include <algorithm>
#include <cmath>

namespace quelvo::chart {

double device_ratio(const QPainter& painter) {
    // The horizontal scale stands for both axes; zero or negative falls back to 1, so callers can
    // divide by it.
    const double r = painter.deviceTransform().m11();
    return r > 0 ? r : 1.0;
}

Band crisp_band(const QPainter& painter, double at, double width) {
    const double ratio = device_ratio(painter);
    // At ratio 1.5, a 1 px line at 10 gets t = 2 and starts at device pixel round(15 - 1) = 14,
    // covering 14 and 15.
    const double t = std::max(1.0, std::round(width * ratio));
    return {std::round(at * ratio - t / 2) / ratio, t / ratio};
}

void crisp_line(QPainter& painter, bool horizontal, double at, double from, double to,
                const QColor& colour, double width) {
    const Band band = crisp_band(painter, at, width);
    const double length = to - from;
    painter.fillRect(horizontal ? QRectF(from, band.start, length, band.thickness)
                                : QRectF(band.start, from, band.thickness, length),
                     colour);
}

QPen hairline(const QColor& colour) {
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    return pen;
}

QList<QLineF> thick_line(const std::vector<QPointF>& points, double width, double ratio) {
    QList<QLineF> lines;
    if (points.size() < 2)
        return lines;
    const int pixels = std::max(1, static_cast<int>(std::round(width * ratio)));
    // Width 2 at ratio 1 gives 3 strands, offset by -0.5, 0 and 0.5 device px about the true line.
    const int strands = 2 * pixels - 1;
    lines.reserve(static_cast<qsizetype>((points.size() - 1) * strands));
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF d = points[i + 1] - points[i];
        const double length = std::hypot(d.x(), d.y());
        // Coinciding points have no direction, and dividing by their length would fail.
        if (length <= 0)
            continue;
        const QPointF across(-d.y() / length / ratio / 2, d.x() / length / ratio / 2);
        for (int s = 0; s < strands; ++s) {
            const QPointF offset = across * (s - (strands - 1) / 2.0);
            lines.append(QLineF(points[i] + offset, points[i + 1] + offset));
        }
    }
    return lines;
}

QPainterPath star(QPointF centre, double outer) {
    QPainterPath path;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        // Starts at the top, since y grows downwards, and alternates outer and inner corners every
        // 36 degrees.
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPixmap mark_sprite(const QColor& fill, const QColor& edge, double radius, bool star_shape,
                    double ratio) {
    // The extra px on each side leaves room for the edge's outer half and its antialiasing.
    const int side = static_cast<int>(std::ceil(2 * (radius + 1) * ratio));
    QPixmap sprite(side, side);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    const QPointF centre(side / ratio / 2, side / ratio / 2);
    if (star_shape)
        painter.drawPath(star(centre, radius));
    else
        painter.drawEllipse(centre, radius, radius);
    return sprite;
}

void draw_sprite(QPainter& painter, const QPixmap& sprite, QPointF at, double ratio) {
    // The pixmap's width is in device pixels, so the centre is scaled to match before subtracting.
    const double half = sprite.width() / 2.0;
    painter.drawPixmap(QPointF(std::round(at.x() * ratio - half) / ratio,
                               std::round(at.y() * ratio - half) / ratio),
                       sprite);
}

}  // namespace quelvo::chart
