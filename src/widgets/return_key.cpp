/*
 * Clicks the focused push button on Return or Enter, through a single event filter on the
 * application object that install() creates. The filter passes an event on by returning false and
 * consumes it by returning true.
 */
#include "widgets/return_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace quelvo {

namespace {
QPointer<ReturnKey> the_key;
}

ReturnKey::ReturnKey() : QObject(qApp) {
    qApp->installEventFilter(this);
}

void ReturnKey::install() {
    if (the_key || !qApp)
        return;
    the_key = new ReturnKey;
}

bool ReturnKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key_event = static_cast<QKeyEvent*>(event);
    if (key_event->key() != Qt::Key_Return && key_event->key() != Qt::Key_Enter)
        return false;
    // Enter on the numeric keypad carries KeypadModifier, so it still counts as plain;
    // Shift+Return or Ctrl+Enter passes on.
    if (key_event->modifiers() & ~Qt::KeypadModifier)
        return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return false;
    if (button->autoDefault() || button->isDefault())
        return false;  // the button presses itself on Return
    if (key_event->isAutoRepeat())
        return true;  // one press per key stroke
    button->click();
    return true;
}

}  // namespace quelvo
