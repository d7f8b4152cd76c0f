/*
 * Sizes are taken from the font and text as they are at the call, so a label needs both set before
 * wrap_label_at fixes its size.
 */
#include "widgets/label_metrics.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace quelvo {

int char_width(const QFont& font, int chars) {
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
}

void wrap_label_at(QLabel* label, int wrap_px) {
    const QFontMetrics metrics(label->font());
    int natural = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(line));
    const QMargins margins = label->contentsMargins();
    // A short text gives a label narrower than wrap_px; wrap_px limits the text alone, with the
    // margins added on top.
    const int width = std::min(natural, wrap_px) + margins.left() + margins.right() + 2;
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setFixedHeight(label->heightForWidth(width));
}

}  // namespace quelvo
