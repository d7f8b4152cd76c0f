#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace quelvo {

// Clears the stay-on-top hint of a shown top-level window in place, on its native window.
// QWidget::setWindowFlag() on a shown window destroys the native window and makes a new one
// (the window disappears, is mapped again and repaints from nothing): a flicker, and the
// window's modality is not re-applied until it is shown again.
void release_stay_on_top(QWidget* window);

// Sends the window-system requests made so far (a window going full screen) to the display
// server at once. On X11 they wait in the connection's buffer until the event loop runs
// again, so the window manager would only start on them after a long handler; elsewhere the
// requests are not buffered and this does nothing. It processes no events.
void send_window_requests();

// Holds the paints of the shown top-level `window` until it gets a size other than the one it
// has now (the window manager's answer to a full-screen request), or `timeout_ms` at the
// latest: a window changing size would otherwise paint once at its old size and once more
// at the new one, and the final picture would wait for both.
void hold_paints_until_resized(QWidget* window, int timeout_ms);

// The icon of an icon file (.ico, .png), decoded once for the whole run and shared by every
// window that shows it: constructing a QIcon from a file decodes every image in it again.
// The icon is the QIcon(path) of the first call for that path. Call from the event thread.
QIcon shared_icon(const QString& path);

}  // namespace quelvo
