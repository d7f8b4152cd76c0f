#pragma once

#include "portal/student_portal.h"
#include "widgets/main_window.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quelvo {

class BankPreload;

// Runs the start-up sequence and then the event loop; returns the program's exit status.
int start_app();

// The agreement splash screen, then the loading intro and the portal.
void start_splash_flow(MainWindow* main_window, const std::optional<QString>& icon_path);
void proceed_callback(MainWindow* main_window);

// Shows the borderless loading intro for max(500, duration_ms) and then calls `on_done`; with
// a `bank` that is still loading then, the intro stays until it is loaded. Returns the intro
// window (it deletes itself when it closes).
QWidget* show_loading_intro(MainWindow* main_window, std::function<void()> on_done,
                            int duration_ms = 1500, std::shared_ptr<BankPreload> bank = {});

// Shows the main window again and builds the portal controller in it, on the bank that `bank`
// loaded (none: the portal loads it itself).
void start_portal(MainWindow* main_window, std::shared_ptr<BankPreload> bank = {});

// The seams (message boxes, clock, places...) of the portal that start_portal builds. The
// application leaves them at their defaults; the end-to-end test points them at its own.
void set_portal_environment(PortalEnvironment environment);

// The console channel of the portal that start_portal builds: the environment's console (null:
// standard output) and the log file quelvo.log beside the statistics file.
LineSink console_with_log_file(const PortalEnvironment& environment);

// The first logo that decodes, reduced to fit within `max_size`, or nothing.
std::optional<QPixmap> _load_logo_image(QSize max_size = QSize(260, 260));

// The window icon from the .ico file, then the .png icon for every window.
void _apply_taskbar_icon(MainWindow* main_window, const std::optional<QString>& icon_path);

// Python-style floor division, for the intro's placement on small screens.
constexpr int floor_div(int a, int b) {
    return (a / b) - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace quelvo
