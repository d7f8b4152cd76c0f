/*
 * Starts Xvfb, reads the display number it prints, then starts openbox on that display and waits
 * for the file its start-up command creates. The environment variables are set only when both
 * steps succeed; the first step that fails stores its reason in failure_ and ends the sequence.
 * The free function at the end works apart from the session: it asks the X server for a window's
 * position and rebuilds the frame rectangle around it.
 */
#include "x_session.h"

#include "child_process.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quelvo::testing {

namespace {

// Each of the four waits below gets this time in full, so a session can take about a minute to
// fail.
constexpr int START_TIMEOUT_MS = 15000;

}  // namespace

XSession::XSession(int width, int height) {
    if (!dir_.isValid())
        failure_ = QStringLiteral("no temporary folder");
    else if (start_server(width, height) && start_window_manager()) {
        qputenv("DISPLAY", display_.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

XSession::~XSession() {
    // The window manager is a client of the server, so it is stopped first, while its display
    // still exists.
    stop_child(window_manager_);
    stop_child(server_);
}

bool XSession::start_server(int width, int height) {
    // The server picks a free display itself and writes its number to the given descriptor:
    // test processes that run side by side never meet.
    end_with_parent(server_);
    // Only standard error is discarded: descriptor 1 has to stay a pipe, because the display
    // number arrives on it.
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                   QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!server_.waitForStarted(START_TIMEOUT_MS)) {
        failure_ = QStringLiteral("Xvfb did not start (is it installed?)");
        return false;
    }
    QByteArray number;
    const QDeadlineTimer deadline(START_TIMEOUT_MS);
    // The number can arrive in pieces, so reading goes on until its newline: "1" and then "2\n"
    // give ":12". A server that exits ends the wait early.
    while (!number.contains('\n') && !deadline.hasExpired() &&
           server_.state() == QProcess::Running) {
        server_.waitForReadyRead(200);
        number += server_.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        failure_ = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

bool XSession::start_window_manager() {
    // openbox runs its start-up command once it manages the screen; the command leaves a file.
    const QString ready = dir_.filePath(QStringLiteral("ready"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // Configuration and cache folders inside the temporary directory keep the user's own openbox
    // settings out of the session.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
    window_manager_.setProcessEnvironment(env);
    end_with_parent(window_manager_);
    window_manager_.setStandardOutputFile(QProcess::nullDevice());
    window_manager_.setStandardErrorFile(QProcess::nullDevice());
    window_manager_.start(QStringLiteral("openbox"),
                          {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                           QStringLiteral("touch '%1'").arg(ready)});
    if (!window_manager_.waitForStarted(START_TIMEOUT_MS)) {
        failure_ = QStringLiteral("openbox did not start (is it installed?)");
        return false;
    }
    const QDeadlineTimer deadline(START_TIMEOUT_MS);
    // A started process does not manage the screen yet, so the file is polled every 20 ms. If
    // openbox exits, the wait ends at once instead of running to the deadline.
    while (!QFile::exists(ready)) {
        if (deadline.hasExpired() || window_manager_.state() != QProcess::Running) {
            failure_ = QStringLiteral("openbox did not take the screen");
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

QRect x_frame_geometry(const QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Without X11 or a native window Qt's own answer is used. The handle is checked before winId()
    // is called, as winId() would create a native window.
    if (!x11 || !window->windowHandle())
        return window->frameGeometry();
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Translates the window's origin (0, 0) to root coordinates, which gives the corner of the
    // client area in device pixels.
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr);
    if (!reply)
        return window->frameGeometry();
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    // With a ratio of 2, the device position (300, 101) becomes (150, 51).
    const QPoint client(qRound(reply->dst_x / ratio), qRound(reply->dst_y / ratio));
    // xcb allocates replies with malloc and leaves them to the caller.
    std::free(reply);
    const QRect qt_client = window->geometry();
    const QRect qt_frame = window->frameGeometry();
    // The position comes from the server, the size and frame margins from Qt: a client at (100,
    // 100) whose frame adds 1 on the left and 20 on top gives a rectangle starting at (99, 80).
    return QRect(client, qt_client.size())
        .adjusted(qt_frame.left() - qt_client.left(), qt_frame.top() - qt_client.top(),
                  qt_frame.right() - qt_client.right(), qt_frame.bottom() - qt_client.bottom());
}

}  // namespace quelvo::testing
