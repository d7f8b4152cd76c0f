#include "widgets/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace quelvo {

namespace {

// A size hint wider than any screen says nothing more and costs a long measurement.
constexpr int MAX_HINT_CHARACTERS = 2000;

}  // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // texts shown as typed, never as markup
    setWordWrap(false);
    setText(text);
    setAccessibleName(text);
}

QRect ElidedLabel::text_rect() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString ElidedLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, text_rect().width(),
                                    Qt::TextSingleLine);
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    // Two pixels spare: the elision measures in fractions of a pixel, the hint in whole ones.
    const int width = metrics.horizontalAdvance(text().left(MAX_HINT_CHARACTERS)) + 2;
    return {width + margins.left() + margins.right() + 2 * margin(),
            metrics.height() + margins.top() + margins.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const int width = std::min(metrics.horizontalAdvance(text().left(MAX_HINT_CHARACTERS)),
                               metrics.horizontalAdvance(QStringLiteral("Wwwww…")));
    return {width + margins.left() + margins.right() + 2 * margin(),
            metrics.height() + margins.top() + margins.bottom() + 2 * margin()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, text_rect(),
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shown_text(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    update_tooltip();
}

void ElidedLabel::update_tooltip() {
    setToolTip(elided() ? text() : QString());
}

}  // namespace quelvo
