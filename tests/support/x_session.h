#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

class QWidget;

namespace quelvo::testing {

// A private X desktop for one test process: a virtual X server (Xvfb) on a free display with a
// window manager (openbox) on it, both stopped when the session ends (and when the test
// process dies, so none is left behind). Start it before the application object exists; it
// points the Qt application at the display through DISPLAY and QT_QPA_PLATFORM=xcb.
class XSession {
  public:
    // `width` x `height` device pixels at 96 dpi, 24-bit colour.
    XSession(int width, int height);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Empty when the desktop runs, else why it does not.
    QString failure() const { return failure_; }
    QString display() const { return display_; }

  private:
    bool start_server(int width, int height);
    bool start_window_manager();

    QTemporaryDir dir_;
    QProcess server_;
    QProcess window_manager_;
    QString display_;
    QString failure_;
};

// Where `window` really is on the X screen, in the application's logical pixels, with the
// window manager's frame around it: asked of the X server, as Qt's own idea of the position can
// lag behind what the window manager did (a dialog made full-screen before it was shown keeps
// its first place there).
QRect x_frame_geometry(const QWidget* window);

}  // namespace quelvo::testing
