#include "widgets/table_cell.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quelvo {

namespace {
constexpr int BORDER = 1;
}

TableCell::TableCell(const QString& text, const std::optional<QFont>& font, const Style& style,
                     QWidget* parent)
    : QLabel(parent),
      background_(style.background),
      text_(style.text),
      border_(style.border),
      padding_(style.padding) {
    // The cell paints its own background, border and text: no palette of its own, which keeps
    // tables of hundreds of cells quick to build.
    setTextFormat(Qt::PlainText);
    if (font)
        setFont(*font);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TableCell::set_wrap_width(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == wrap_width_)
        return;
    // Lines that are already unbroken stay as they are when the new length lets every line
    // fit: breaking again would give the same layout, and shaping the text again is the
    // costly part.
    const bool same_lines =
        text_size_.isValid() && unbroken_width_ >= 0 && (pixels == 0 || unbroken_width_ <= pixels);
    wrap_width_ = pixels;
    if (same_lines)
        return;
    text_size_ = QSize();
    updateGeometry();
    update();
}

void TableCell::set_italic_from(qsizetype position) {
    position = position < 0 || position >= text().size() ? -1 : position;
    if (position == italic_from_)
        return;
    italic_from_ = position;
    layout_.reset();
    text_size_ = QSize();
    unbroken_width_ = -1;
    updateGeometry();
    update();
}

void TableCell::set_cell_text(const QString& text) {
    if (text == this->text())
        return;
    setText(text);
    layout_.reset();
    text_size_ = QSize();
    unbroken_width_ = -1;
    updateGeometry();
    update();
}

void TableCell::set_tab_stop(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == tab_stop_)
        return;
    tab_stop_ = pixels;
    text_size_ = QSize();
    unbroken_width_ = -1;
    updateGeometry();
    update();
}

void TableCell::set_top_aligned(bool top) {
    top_aligned_ = top;
    update();
}

void TableCell::set_text_colour(const QColor& colour) {
    if (text_ == colour)
        return;
    text_ = colour;
    update();
}

void TableCell::lay_out_text() const {
    if (!layout_) {
        QString shown = text();
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout_ = std::make_unique<QTextLayout>(shown, font());
        layout_->setCacheEnabled(true);
        if (italic_from_ >= 0) {
            QTextLayout::FormatRange italic;
            italic.start = static_cast<int>(italic_from_);
            italic.length = static_cast<int>(shown.size() - italic_from_);
            italic.format.setFontItalic(true);
            layout_->setFormats({italic});
        }
    }
    QTextOption option(Qt::AlignLeft);
    // A word longer than the wrap length (a name typed without spaces) is broken inside.
    option.setWrapMode(wrap_width_ > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                       : QTextOption::ManualWrap);
    if (tab_stop_ > 0)
        option.setTabStopDistance(tab_stop_);
    layout_->setTextOption(option);
    const qreal line_width = wrap_width_ > 0 ? wrap_width_ : 1e7;
    const QFontMetricsF fm(font());
    qreal y = 0;
    qreal width = 0;
    int lines = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(line_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
        ++lines;
    }
    layout_->endLayout();
    // One line per paragraph: nothing was broken, and `width` is the widest paragraph.
    const int paragraphs = static_cast<int>(layout_->text().count(QChar::LineSeparator)) + 1;
    unbroken_width_ = lines == paragraphs ? static_cast<int>(std::ceil(width)) : -1;
    text_size_ = QSize(static_cast<int>(std::ceil(width)),
                       std::max(static_cast<int>(std::ceil(y)), static_cast<int>(fm.height())));
}

QSize TableCell::text_size() const {
    if (!text_size_.isValid())
        lay_out_text();
    return text_size_;
}

QSize TableCell::sizeHint() const {
    const QSize t = text_size();
    return QSize(t.width() + padding_.left() + padding_.right() + 2 * BORDER,
                 t.height() + padding_.top() + padding_.bottom() + 2 * BORDER);
}

QSize TableCell::minimumSizeHint() const {
    return sizeHint();
}

void TableCell::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        layout_.reset();
        text_size_ = QSize();
        unbroken_width_ = -1;
    }
    QLabel::changeEvent(event);
}

void TableCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, background_);
    // The border as four filled lines: much cheaper for the raster engine than an outline.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), BORDER), border_);
    painter.fillRect(QRect(r.left(), r.bottom() - BORDER + 1, r.width(), BORDER), border_);
    painter.fillRect(QRect(r.left(), r.top(), BORDER, r.height()), border_);
    painter.fillRect(QRect(r.right() - BORDER + 1, r.top(), BORDER, r.height()), border_);
    // The text block is anchored at the left and centred vertically in the cell.
    const QSize t = text_size();
    const QRect inner = rect().marginsRemoved(padding_ + QMargins(BORDER, BORDER, BORDER, BORDER));
    const int top =
        top_aligned_ ? inner.top() : inner.top() + std::max(0, (inner.height() - t.height()) / 2);
    painter.setPen(text_);
    layout_->draw(&painter, QPointF(inner.left(), top));
}

LaidOutCell::LaidOutCell(const QString& text, const QFont& font, Qt::Alignment alignment,
                         QWidget* parent, int pad_x, int pad_y, int wrap)
    : QLabel(text, parent), layout_(text, font), alignment_(alignment) {
    // Cells in their parent's font inherit it: no font of their own to resolve.
    if (!parent || parent->font() != font)
        setFont(font);
    setAlignment(alignment);
    setContentsMargins(1 + pad_x, 1 + pad_y, 1 + pad_x, 1 + pad_y);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wrap > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true);
    qreal height = 0;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(wrap > 0 ? wrap : 1e6);
        line.setPosition(QPointF(0, height));
        height += line.height();
        text_width_ = std::max(text_width_, line.naturalTextWidth());
    }
    layout_.endLayout();
    text_height_ = std::max(height, QFontMetricsF(font).height());
    const QMargins m = contentsMargins();
    hint_ = QSize(static_cast<int>(std::ceil(text_width_)) + m.left() + m.right(),
                  static_cast<int>(std::ceil(text_height_)) + m.top() + m.bottom());
}

void LaidOutCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = contentsRect();
    qreal x = area.left();
    if (alignment_ & Qt::AlignHCenter)
        x = area.left() + (area.width() - text_width_) / 2;
    const qreal y = area.top() + (area.height() - text_height_) / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    layout_.draw(&painter, QPointF(x, y));
    // The border as four filled lines: cheaper for the raster engine than an outline.
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::black);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), Qt::black);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), Qt::black);
}

}  // namespace quelvo
