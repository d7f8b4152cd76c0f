#include "widgets/fitting_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>

namespace quelvo {

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalScrollBar()->installEventFilter(this);
}

QSize FittingScrollArea::sizeHint() const {
    QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    const QSize natural = content->sizeHint();
    // While the vertical bar is shown the content is laid out beside it, narrower and so
    // taller: ask for that height, so that the bar can go once there is room. Without the bar
    // the next hint is the height at the full width again, and the area settles there.
    const QScrollBar* bar = verticalScrollBar();
    const int beside_bar = bar && bar->isVisible() ? bar->sizeHint().width() : 0;
    const int width = std::max(1, this->width() - frame - beside_bar);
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
    // The bar came or went, so the content got another width: the height it needs changed.
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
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
