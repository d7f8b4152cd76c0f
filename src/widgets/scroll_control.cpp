/*
 * Turns keys and wheel movement into scroll bar changes. Two key classes map a key with
 * scroll_step_for_key() and hand the step to scroll_area(): one through window shortcuts, one as
 * an event filter on the area itself. Of the two wheel classes, one filters the area's QWindow and
 * moves one line per event, the other filters the widgets it is installed on and moves by notches.
 * Each holds the area in a QPointer and scrolls nothing once it is gone.
 */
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
    // Integer division drops a partial notch: 240 gives -2, two single steps towards the start,
    // -120 gives 1, and 60 gives 0. setValue() below keeps the result within the bar's range.
    const int units = -(delta / 120);
    QScrollBar* bar = sideways ? area->horizontalScrollBar() : area->verticalScrollBar();
    bar->setValue(bar->value() + units * bar->singleStep());
}

WindowScrollKeys::WindowScrollKeys(QWidget* window, QAbstractScrollArea* area,
                                   std::function<bool()> active, QObject* parent)
    : QObject(parent), window_(window), area_(area), active_(std::move(active)) {
    if (!area)
        return;
    for (const int key :
         {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
        // Shortcuts of the area, not of the window: a screen switch hides the old area, and
        // with it its keys, at once.
        for (const int modifiers : {0, int(Qt::ShiftModifier)}) {
            auto* shortcut = new QShortcut(QKeySequence(key | modifiers), area);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this,
                    [this, key, modifiers] { act(key, Qt::KeyboardModifiers(modifiers)); });
            shortcuts_.emplace_back(shortcut);
        }
    }
}

// The shortcuts are children of the area, so they would outlive this object if its parent went
// first. Those that went with the area are null here, and deleting null does nothing.
WindowScrollKeys::~WindowScrollKeys() {
    for (const QPointer<QShortcut>& shortcut : shortcuts_)
        delete shortcut.data();
}

void WindowScrollKeys::act(int key, Qt::KeyboardModifiers modifiers) {
    if (!area_ || !window_ || area_->window() != window_)
        return;
    // An empty active_ counts as not active, so the key goes to the focused widget.
    if (active_ && active_()) {
        // Each key registered in the constructor has a step even without `horizontal`, so the
        // optional holds a value.
        scroll_area(area_, *scroll_step_for_key(key, false));
        return;
    }
    // Not this screen's key now: the widget with the focus has it, as though there were no
    // shortcut (it did not claim the key before the shortcut was matched).
    // A key press sent from here is matched against the shortcuts again: these stand aside.
    QWidget* focus = window_->focusWidget();
    if (!focus)
        return;
    set_enabled(false);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // Handling the key may delete this object before sendEvent() returns, so the shortcuts are
    // touched again only if it still exists.
    const QPointer<WindowScrollKeys> alive(this);
    QCoreApplication::sendEvent(focus, &press);
    if (alive)
        set_enabled(true);
}

void WindowScrollKeys::set_enabled(bool enabled) {
    for (const QPointer<QShortcut>& shortcut : shortcuts_)
        if (shortcut)
            shortcut->setEnabled(enabled);
}

FocusScrollKeys::FocusScrollKeys(QAbstractScrollArea* area) : QObject(area), area_(area) {
    area->installEventFilter(this);
}

bool FocusScrollKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != area_ || event->type() != QEvent::KeyPress)
        return false;
    // Modifiers are not looked at, so Shift+Down scrolls like Down. A key with a step is consumed
    // even at the end of the range, and the area's own key handling does not see it.
    const auto step = scroll_step_for_key(static_cast<QKeyEvent*>(event)->key(), true);
    if (!step)
        return false;
    scroll_area(area_, *step);
    return true;
}

ApplicationWheelScroll::ApplicationWheelScroll(QAbstractScrollArea* area)
    : QObject(area), area_(area) {
    // The area's window may not have its QWindow yet, or the area may move into another
    // window: look again whenever the area is shown.
    area->installEventFilter(this);
    watch_window();
}

// windowHandle() is null until the top-level widget has a native window, so window_ may stay empty
// until a later Show. When the handle changes, the filter leaves the old window first, so wheel
// events there no longer scroll the area.
void ApplicationWheelScroll::watch_window() {
    QWidget* top = area_ ? area_->window() : nullptr;
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (handle == window_)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = handle;
    if (window_)
        window_->installEventFilter(this);
}

bool ApplicationWheelScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_) {
        if (event->type() == QEvent::Show)
            watch_window();
        return false;
    }
    // The window gets a wheel event before Qt hands it to the widget under the pointer, so
    // consuming it here keeps that widget from scrolling as well.
    if (watched != window_ || event->type() != QEvent::Wheel || !area_)
        return false;
    scroll(*static_cast<QWheelEvent*>(event));
    return true;
}

void ApplicationWheelScroll::scroll(const QWheelEvent& wheel) {
    const QPoint angle = wheel.angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // The begin and end markers of a touchpad gesture carry no movement: nothing to scroll.
    if (delta == 0)
        return;
    // Only the sign of the movement counts: a delta of 120 and one of 15 both scroll one line.
    if (wheel.modifiers().testFlag(Qt::ShiftModifier))
        scroll_area(area_, delta > 0 ? ScrollStep::LineLeft : ScrollStep::LineRight);
    else
        scroll_area(area_, delta > 0 ? ScrollStep::LineUp : ScrollStep::LineDown);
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
            // Consumed, so the watched widget does not handle the same wheel event too.
            return true;
        }
        case QEvent::MouseButtonPress:
            // position() is relative to the watched widget, so childAt() is asked only when that
            // is the background. The press is not consumed and still reaches the background.
            if (watched == background_ && area_ &&
                !background_->childAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                area_->setFocus(Qt::MouseFocusReason);
            return false;
        default:
            return false;
    }
}

}  // namespace quelvo
