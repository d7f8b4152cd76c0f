#include "widgets/wrapping_check_box.h"

#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quelvo {

namespace {
// Free space around the indicator and the name, where a focus ring can be drawn.
constexpr int MARGIN = 4;
}  // namespace

WrappingCheckBox::WrappingCheckBox(const QString& name, QWidget* parent, int wrap_px)
    // "&" would be read as a shortcut marker: "Reforms & Policies" must read as written.
    : QCheckBox(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")), parent),
      label_(new QLabel(name, this)),
      wrap_px_(wrap_px) {
    setAccessibleName(name);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    // Clicks on the name reach the box; the name is read as the box's own name.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAccessibleName(QString());
    label_->setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingCheckBox::indent() const {
    QStyleOptionButton option;
    option.initFrom(this);
    return MARGIN + style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
}

int WrappingCheckBox::preferred_width() const {
    const QFontMetrics metrics(label_->font());
    const int text = std::min(wrap_px_, metrics.horizontalAdvance(label_->text()) + 2);
    return indent() + text + MARGIN;
}

QSize WrappingCheckBox::sizeHint() const {
    const int width = preferred_width();
    return {width, heightForWidth(width)};
}

QSize WrappingCheckBox::minimumSizeHint() const {
    const int width = indent() + std::min(120, sizeHint().width() - indent());
    return {width, heightForWidth(width)};
}

int WrappingCheckBox::heightForWidth(int width) const {
    // A box aligned in a wider column keeps its preferred width: the name wraps at that.
    width = std::min(width, preferred_width());
    QStyleOptionButton option;
    option.initFrom(this);
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    return std::max(indicator, label_->heightForWidth(std::max(1, width - indent() - MARGIN))) +
           2 * MARGIN;
}

void WrappingCheckBox::paintEvent(QPaintEvent*) {
    // The indicator as the style draws it, the name left to the label.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    // The indicator stands level with the first line of the name.
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    const int line = QFontMetrics(label_->font()).height();
    option.rect = QRect(MARGIN, MARGIN + std::max(0, (line - indicator) / 2),
                        option.rect.width() - 2 * MARGIN, indicator + 2);
    painter.drawControl(QStyle::CE_CheckBox, option);
}

void WrappingCheckBox::resizeEvent(QResizeEvent* event) {
    QCheckBox::resizeEvent(event);
    label_->setGeometry(indent(), MARGIN, std::max(1, width() - indent() - MARGIN),
                        std::max(1, height() - 2 * MARGIN));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void WrappingCheckBox::changeEvent(QEvent* event) {
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        label_->setFont(font());
        updateGeometry();
    }
}

}  // namespace quelvo
