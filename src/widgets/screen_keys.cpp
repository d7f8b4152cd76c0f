#include "widgets/screen_keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace quelvo {

ScreenKeys::ScreenKeys(QWidget* screen_root, QWidget* main_window)
    : QObject(screen_root), root_(screen_root), main_window_(main_window) {
    qApp->installEventFilter(this);
}

ScreenKeys::~ScreenKeys() {
    qApp->removeEventFilter(this);
}

bool ScreenKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (!root_ || !main_window_ || root_->window() != main_window_)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != main_window_)
        return false;
    const auto* key_event = static_cast<QKeyEvent*>(event);
    if (key_event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const auto it = handlers_.find(key_event->key());
    if (it == handlers_.end())
        return false;
    // A copy: the handler may rebuild the screen, which schedules this object's deletion.
    auto handler = it->second;
    handler();
    return true;
}

}  // namespace quelvo
