#include "widgets/fitting_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>

namespace quelvo {

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize FittingScrollArea::sizeHint() const {
    QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    const QSize natural = content->sizeHint();
    const int width = std::max(1, this->width() - frame);
    const bool wraps =
        content->layout() ? content->layout()->hasHeightForWidth() : content->hasHeightForWidth();
    const int height = wraps ? content->heightForWidth(width) : natural.height();
    return QSize(natural.width() + frame,
                 std::max(height, content->minimumSizeHint().height()) + frame);
}

QSize FittingScrollArea::minimumSizeHint() const {
    // Room for a few lines and the scroll bar's arrows: the rest can scroll.
    const int frame = 2 * frameWidth();
    const QWidget* content = widget();
    const int width = content ? content->minimumSizeHint().width() : 0;
    return QSize(width + frame, 4 * fontMetrics().height() + frame);
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // New texts in the content: the height it needs may have changed.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void FittingScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // At another width wrapped content takes another height: the layout asks again.
    if (event->size().width() != hinted_width_) {
        hinted_width_ = event->size().width();
        updateGeometry();
    }
}

}  // namespace quelvo
