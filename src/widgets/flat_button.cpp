#include "widgets/flat_button.h"

#include "widgets/focus_ring.h"

#include <qdrawutil.h>
#include <QEnterEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <utility>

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
    active_ = {background, text};
    update();
}

void FlatButton::set_pressed_colours(const QColor& background, const QColor& text) {
    pressed_ = {background, text};
    update();
}

void FlatButton::set_disabled_colours(const QColor& background, const QColor& text) {
    disabled_ = {background, text};
    update();
}

void FlatButton::set_flat_look(int horizontal, int vertical) {
    flat_look_ = true;
    padding_ = QSize(std::max(0, horizontal), std::max(0, vertical));
    updateGeometry();
    update();
}

void FlatButton::set_focus_outline(int width, const QColor& colour) {
    outline_ = std::max(0, width);
    outline_colour_ = colour;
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
    if (flat_look_) {
        // As a push button measures its text: "&&" counts as one "&".
        const QSize text_size = metrics.size(Qt::TextShowMnemonic, text());
        return text_size + 2 * (padding_ + QSize(margin_ + ring_, margin_ + ring_));
    }
    const int extra = 2 * (margin_ + ring_ + BEVEL);
    return QSize(metrics.horizontalAdvance(text()) + 2 * PAD_X + extra,
                 metrics.height() + 2 * PAD_Y + extra);
}

QColor FlatButton::state_colour(QColor StateColours::*which, const QColor& usual) const {
    // Disabled before pressed before pressed-or-hovered; a state that leaves a colour invalid
    // leaves it to the next.
    const std::pair<bool, const StateColours*> states[] = {
        {!isEnabled(), &disabled_}, {isDown(), &pressed_}, {isDown() || hovered_, &active_}};
    for (const auto& [applies, colours] : states) {
        if (applies && (colours->*which).isValid())
            return colours->*which;
    }
    return usual;
}

QColor FlatButton::fill_colour() const {
    return state_colour(&StateColours::background, background_);
}

QColor FlatButton::ink_colour() const {
    return state_colour(&StateColours::text, text_);
}

void FlatButton::paint_flat(QPainter& painter, QRect area) {
    painter.fillRect(area, fill_colour());
    // The text as the style draws a button's text (mnemonics, and a disabled text's etching
    // where the style etches), in the button's own colour.
    QPalette ink = palette();
    ink.setColor(QPalette::ButtonText, ink_colour());
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    QStyleOptionButton option;
    option.initFrom(this);
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    painter.setFont(font());
    const QRect text_area =
        area.adjusted(padding_.width(), padding_.height(), -padding_.width(), -padding_.height());
    style()->drawItemText(&painter, text_area, flags, ink, isEnabled(), text(),
                          QPalette::ButtonText);
    // The outline runs just inside the text's area, as a style sheet's focus outline does.
    if (hasFocus() && outline_ > 0) {
        const QRect inner = text_area.adjusted(outline_, outline_, -outline_, -outline_);
        painter.fillRect(QRect(text_area.left(), text_area.top(), text_area.width(), outline_),
                         outline_colour_);
        painter.fillRect(QRect(text_area.left(), inner.bottom() + 1, text_area.width(), outline_),
                         outline_colour_);
        painter.fillRect(QRect(text_area.left(), inner.top(), outline_, inner.height()),
                         outline_colour_);
        painter.fillRect(QRect(inner.right() + 1, inner.top(), outline_, inner.height()),
                         outline_colour_);
    }
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect().adjusted(margin_, margin_, -margin_, -margin_);
    if (ring_ > 0) {
        painter.fillRect(area, hasFocus() ? ring_focused_ : ring_unfocused_);
        area.adjust(ring_, ring_, -ring_, -ring_);
    }
    if (flat_look_) {
        paint_flat(painter, area);
        return;
    }
    const QColor fill = fill_colour();
    const QColor ink = ink_colour();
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
