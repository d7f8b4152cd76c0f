/*
 * Binds keys as pairs of shortcuts owned by a widget; ScreenKeys adds a check, made at each press,
 * that the screen is still in the main window.
 */
#include "widgets/screen_keys.h"

namespace quelvo {

void add_window_shortcuts(QWidget* owner, int key, const std::function<void()>& handler) {
    for (const int modifiers : {0, int(Qt::ShiftModifier)}) {
        auto* shortcut = new QShortcut(QKeySequence(key | modifiers), owner);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, owner, [handler] {
            // A copy: the handler may rebuild the screen, which schedules this shortcut's
            // deletion.
            auto run = handler;
            run();
        });
    }
}

ScreenKeys::ScreenKeys(QWidget* screen_root, QWidget* main_window)
    : QObject(screen_root), root_(screen_root), main_window_(main_window) {}

void ScreenKeys::on(int key, std::function<void()> handler) {
    if (!root_)
        return;
    // Captures the guarded pointers rather than this. A detached root is its own window(), so the
    // comparison fails and the handler does not run.
    add_window_shortcuts(root_, key, [root = root_, window = main_window_, handler] {
        if (root && window && root->window() == window)
            handler();
    });
}

}  // namespace quelvo
