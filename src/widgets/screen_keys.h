#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <functional>

namespace quelvo {

// Window shortcuts (Qt::WindowShortcut) on `owner` for `key`, alone and with Shift held (so
// that Caps Lock or a held Shift does not swallow a screen's key), each running `handler`.
// They act while `owner` is shown in the active window and end with it. A widget that takes
// the key for itself (a text field takes typed letters) keeps it.
void add_window_shortcuts(QWidget* owner, int key, const std::function<void()>& handler);

// Key handling of one screen on the main window: a key pressed anywhere in the main window
// runs its handler, whichever widget has the focus. The keys are window shortcuts on the
// screen's root widget, so the handling ends with the screen; it also ends as soon as the
// root is detached from the main window (a screen switch detaches before it deletes).
class ScreenKeys : public QObject {
    Q_OBJECT
  public:
    ScreenKeys(QWidget* screen_root, QWidget* main_window);

    void on(int key, std::function<void()> handler);

  private:
    QPointer<QWidget> root_;
    QPointer<QWidget> main_window_;
};

}  // namespace quelvo
