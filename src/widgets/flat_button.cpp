#include "widgets/flat_button.h"

#include "widgets/focus_ring.h"

#include <qdrawutil.h>
#include <QEnterEvent>
#include <QPainter>

namespace quelvo {

namespace {
constexpr int BEVEL = 2;
constexpr int PAD_X = 6;
constexpr int PAD_Y = 4;
}  // namespace

FlatButton::FlatButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAttribute(Qt::WA_Hover);
}

void FlatButton::set_colours(const QColor& background, const QColor& text) {
    if (background == background_ && text == text_)
        return;
    background_ = background;
    text_ = text;
    update();
}

void FlatButton::set_active_colours(const QColor& background, const QColor& text) {
    active_background_ = background;
    active_text_ = text;
    update();
}

void FlatButton::set_ring(int width, const QColor& unfocused, const QColor& focused) {
    ring_ = std::max(0, width);
    ring_unfocused_ = unfocused;
    ring_focused_ = focused;
    updateGeometry();
    update();
}

void FlatButton::set_margin(int margin) {
    margin_ = std::max(0, margin);
    updateGeometry();
    update();
}

void FlatButton::set_corner_mark(bool shown) {
    if (shown == corner_mark_)
        return;
    corner_mark_ = shown;
    update();
}

QSize FlatButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int extra = 2 * (margin_ + ring_ + BEVEL);
    return QSize(metrics.horizontalAdvance(text()) + 2 * PAD_X + extra,
                 metrics.height() + 2 * PAD_Y + extra);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect().adjusted(margin_, margin_, -margin_, -margin_);
    if (ring_ > 0) {
        painter.fillRect(area, hasFocus() ? ring_focused_ : ring_unfocused_);
        area.adjust(ring_, ring_, -ring_, -ring_);
    }
    const bool active = active_background_.isValid() && (isDown() || hovered_);
    const QColor fill = active ? active_background_ : background_;
    const QColor ink = active ? active_text_ : text_;
    QPalette shades;
    shades.setColor(QPalette::Light, fill.lighter(150));
    shades.setColor(QPalette::Dark, fill.darker(160));
    const QBrush brush(fill);
    qDrawShadePanel(&painter, area, shades, isDown(), BEVEL, &brush);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter, text());
    if (corner_mark_) {
        // A triangle as high as about half the text, outlined, so it shows on any fill.
        const int side = std::max(6, area.height() * 2 / 5);
        const QPoint top_right = area.topRight() + QPoint(1, 0);
        const QPolygon corner(
            {top_right, top_right - QPoint(side, 0), top_right + QPoint(0, side)});
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x11, 0x18, 0x27), 1));
        painter.setBrush(ink);
        painter.drawPolygon(corner);
    }
    // The dotted mark only where the application's ring does not show the focus: beside the
    // ring it is a second mark, and a dotted line just inside the ring leaves the ring's colour
    // to the luck of where the dots fall.
    if (hasFocus() && ring_ == 0 && !FocusRing::rings(this)) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.drawRect(area.adjusted(BEVEL + 1, BEVEL + 1, -BEVEL - 2, -BEVEL - 2));
    }
}

void FlatButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QPushButton::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QPushButton::leaveEvent(event);
}

}  // namespace quelvo
