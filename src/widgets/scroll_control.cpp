#include "widgets/scroll_control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace quelvo {

std::optional<ScrollStep> scroll_step_for_key(int key, bool horizontal) {
    switch (key) {
        case Qt::Key_Up:
            return ScrollStep::LineUp;
        case Qt::Key_Down:
            return ScrollStep::LineDown;
        case Qt::Key_PageUp:
            return ScrollStep::PageUp;
        case Qt::Key_PageDown:
            return ScrollStep::PageDown;
        case Qt::Key_Home:
            return ScrollStep::Top;
        case Qt::Key_End:
            return ScrollStep::Bottom;
        case Qt::Key_Left:
            return horizontal ? std::optional(ScrollStep::LineLeft) : std::nullopt;
        case Qt::Key_Right:
            return horizontal ? std::optional(ScrollStep::LineRight) : std::nullopt;
        default:
            return std::nullopt;
    }
}

void scroll_area(QAbstractScrollArea* area, ScrollStep step) {
    if (!area)
        return;
    QScrollBar* v = area->verticalScrollBar();
    QScrollBar* h = area->horizontalScrollBar();
    switch (step) {
        case ScrollStep::LineUp:
            v->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case ScrollStep::LineDown:
            v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case ScrollStep::LineLeft:
            h->triggerAction(QAbstractSlider::SliderSingleStepSub);
            break;
        case ScrollStep::LineRight:
            h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case ScrollStep::PageUp:
            v->triggerAction(QAbstractSlider::SliderPageStepSub);
            break;
        case ScrollStep::PageDown:
            v->triggerAction(QAbstractSlider::SliderPageStepAdd);
            break;
        case ScrollStep::Top:
            v->setValue(v->minimum());
            break;
        case ScrollStep::Bottom:
            v->setValue(v->maximum());
            break;
    }
}

void scroll_by_notches(QAbstractScrollArea* area, QPoint angle_delta, bool sideways) {
    if (!area)
        return;
    const int delta = angle_delta.y() != 0 ? angle_delta.y() : angle_delta.x();
    const int units = -(delta / 120);
    QScrollBar* bar = sideways ? area->horizontalScrollBar() : area->verticalScrollBar();
    bar->setValue(bar->value() + units * bar->singleStep());
}

bool belongs_to_window(QObject* receiver, QWidget* window) {
    if (!receiver || !window)
        return false;
    if (receiver->isWidgetType())
        return static_cast<QWidget*>(receiver)->window() == window;
    if (receiver->isWindowType())
        return window->windowHandle() == receiver;
    return false;
}

WindowScrollKeys::WindowScrollKeys(QWidget* window, QAbstractScrollArea* area,
                                   std::function<bool()> active, QObject* parent)
    : QObject(parent), window_(window), area_(area), active_(std::move(active)) {
    qApp->installEventFilter(this);
}

bool WindowScrollKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !area_ || !belongs_to_window(watched, window_))
        return false;
    const auto step = scroll_step_for_key(static_cast<QKeyEvent*>(event)->key(), false);
    if (!step || !active_ || !active_())
        return false;
    scroll_area(area_, *step);
    return true;
}

FocusScrollKeys::FocusScrollKeys(QAbstractScrollArea* area) : QObject(area), area_(area) {
    area->installEventFilter(this);
}

bool FocusScrollKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != area_ || event->type() != QEvent::KeyPress)
        return false;
    const auto step = scroll_step_for_key(static_cast<QKeyEvent*>(event)->key(), true);
    if (!step)
        return false;
    scroll_area(area_, *step);
    return true;
}

ApplicationWheelScroll::ApplicationWheelScroll(QAbstractScrollArea* area)
    : QObject(area), area_(area) {
    qApp->installEventFilter(this);
}

bool ApplicationWheelScroll::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::Wheel || !area_)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint angle = wheel->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // The begin and end markers of a touchpad gesture carry no movement: nothing to scroll.
    if (delta != 0) {
        const bool sideways = wheel->modifiers().testFlag(Qt::ShiftModifier);
        if (sideways)
            scroll_area(area_, delta > 0 ? ScrollStep::LineLeft : ScrollStep::LineRight);
        else
            scroll_area(area_, delta > 0 ? ScrollStep::LineUp : ScrollStep::LineDown);
    }
    return true;
}

NotchWheelScroll::NotchWheelScroll(QObject* parent, QAbstractScrollArea* area, QWidget* background)
    : QObject(parent), area_(area), background_(background) {}

bool NotchWheelScroll::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel: {
            if (!area_)
                return false;
            const auto* wheel = static_cast<QWheelEvent*>(event);
            scroll_by_notches(area_, wheel->angleDelta(),
                              wheel->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        case QEvent::MouseButtonPress:
            if (watched == background_ && area_ &&
                !background_->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                area_->setFocus(Qt::MouseFocusReason);
            return false;
        default:
            return false;
    }
}

}  // namespace quelvo
