#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>

namespace quelvo {

// Runs a callback each time a widget changes size. A child of the widget, so it ends with it.
class ResizeWatcher : public QObject {
    Q_OBJECT
  public:
    ResizeWatcher(QWidget* watched, std::function<void()> on_resize)
        : QObject(watched), on_resize_(std::move(on_resize)) {
        watched->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize && on_resize_)
            on_resize_();
        return false;
    }

  private:
    std::function<void()> on_resize_;
};

}  // namespace quelvo
