#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

namespace quelvo {

// Key handling of one screen on the main window: a key pressed anywhere in the main window
// runs its handler, whichever widget has the focus. The object is a child of the screen's root
// widget, so the handling ends with the screen; it also ends as soon as the root is detached
// from the main window (a screen switch detaches before it deletes).
class ScreenKeys : public QObject {
    Q_OBJECT
  public:
    ScreenKeys(QWidget* screen_root, QWidget* main_window);
    ~ScreenKeys() override;

    void on(int key, std::function<void()> handler) { handlers_[key] = std::move(handler); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> root_;
    QPointer<QWidget> main_window_;
    std::map<int, std::function<void()>> handlers_;
};

}  // namespace quelvo
