#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quelvo {

// Runs a callback whenever `watched` receives one of the given events. The hook is a child of
// `owner`, so it stops when the owner (a widget of the current screen) goes away; it never
// outlives the screen that installed it.
class EventHook : public QObject {
    Q_OBJECT
  public:
    EventHook(QWidget* watched, QObject* owner, QEvent::Type type, std::function<void()> callback)
        : QObject(owner), watched_(watched), type_(type), callback_(std::move(callback)) {
        if (watched)
            watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == watched_ && event->type() == type_ && callback_)
            callback_();
        return false;
    }

  private:
    QPointer<QWidget> watched_;
    QEvent::Type type_;
    std::function<void()> callback_;
};

// Shorthand for a hook on size changes.
inline EventHook* on_resize(QWidget* watched, QObject* owner, std::function<void()> callback) {
    return new EventHook(watched, owner, QEvent::Resize, std::move(callback));
}

}  // namespace quelvo
