#include "widgets/option_row.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace quelvo {

OptionRow::OptionRow(QWidget* parent) : QRadioButton(parent) {
    // The row takes the width its layout gives it and as much height as its text needs there
    // (a fixed height would cap it at one line).
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

OptionRow::~OptionRow() = default;

void OptionRow::set_wrap_width(int pixels) {
    pixels = std::max(0, pixels);
    if (pixels == wrap_width_)
        return;
    wrap_width_ = pixels;
    laid_room_ = -1;
    updateGeometry();
    update();
}

QString OptionRow::shown_text() const {
    const QString source = text();
    QString shown;
    shown.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        // "&x" draws x (underlined as a mnemonic), "&&" draws one "&", a last lone "&" nothing.
        if (source[i] == QLatin1Char('&') && ++i >= source.size())
            break;
        shown += source[i];
    }
    return shown;
}

QSize OptionRow::style_size(const QSize& contents) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_RadioButton, &option, contents, this);
}

int OptionRow::text_room(int row_width) const {
    // The style adds the indicator, its spacing and the inner space to the text's width; asked
    // once per font and style, as the layout asks for heights many times over.
    if (around_ < 0)
        around_ = style_size(QSize(0, fontMetrics().height())).width();
    int room = row_width - around_;
    if (wrap_width_ > 0)
        room = std::min(room, wrap_width_);
    return std::max(1, room);
}

int OptionRow::lay_out(int room) const {
    const QString source = text();
    if (layout_ && room == laid_room_ && source == laid_text_)
        return lines_;
    laid_text_ = source;
    laid_room_ = room;
    layout_ = std::make_unique<QTextLayout>(shown_text(), font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_->setTextOption(option);
    layout_->setCacheEnabled(true);
    qreal y = 0;
    qreal width = 0;
    lines_ = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(room);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, line.naturalTextWidth());
        ++lines_;
    }
    layout_->endLayout();
    block_ = QSizeF(width, y);
    return lines_;
}

int OptionRow::line_count() const {
    return lay_out(text_room(width()));
}

int OptionRow::heightForWidth(int width) const {
    const int single = QRadioButton::sizeHint().height();
    if (lay_out(text_room(width)) <= 1)
        return single;
    // The one-line height with the one line of text replaced by the block: the same inner
    // space above and below.
    const int block = static_cast<int>(std::ceil(block_.height()));
    return std::max(single, single - fontMetrics().height() + block);
}

bool OptionRow::hitButton(const QPoint& pos) const {
    // The whole row chooses the option, not only the indicator and the text's first line.
    return rect().contains(pos);
}

void OptionRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        layout_.reset();
        laid_room_ = -1;
        around_ = -1;
    }
    QRadioButton::changeEvent(event);
}

void OptionRow::focusInEvent(QFocusEvent* event) {
    // The radio button takes the Tab stop from the other buttons of its group here.
    QRadioButton::focusInEvent(event);
    const QList<QAbstractButton*> others =
        group() ? group()->buttons()
                : (parentWidget()
                       ? parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)
                       : QList<QAbstractButton*>());
    for (QAbstractButton* other : others) {
        if (qobject_cast<OptionRow*>(other))
            other->setFocusPolicy(
                static_cast<Qt::FocusPolicy>(other->focusPolicy() | Qt::TabFocus));
    }
}

void OptionRow::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    if (lay_out(text_room(width())) <= 1) {
        QRadioButton::paintEvent(event);
        return;
    }
    // Background and indicator as the style draws them, without the one-line text and the
    // focus frame that belongs to it; then the text block and a focus frame around it.
    QStylePainter painter(this);
    QStyleOptionButton bare = option;
    bare.text.clear();
    bare.state &= ~QStyle::State_HasFocus;
    painter.drawControl(QStyle::CE_RadioButton, bare);

    const qreal top = contents.top() + (contents.height() - block_.height()) / 2;
    const QPointF origin(contents.left(), std::max<qreal>(contents.top(), top));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    layout_->draw(&painter, origin);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(option);
        const QRectF block(origin, block_);
        frame.rect = block.toAlignedRect().adjusted(-3, -2, 3, 2).intersected(rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }
}

}  // namespace quelvo
