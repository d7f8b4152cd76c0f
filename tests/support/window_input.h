#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>

namespace quelvo::testing {

// Input delivered the way the window system delivers it: through the top-level QWindow of the
// widget, so that Qt's window-level modal block applies exactly as it does to a real click or
// key. (QTest's QWidget* overloads hand the event straight to the widget and skip that block.)

// Clicks `widget` at `pos` (its centre when not given, in the widget's own coordinates).
void click_through_window(QWidget* widget, std::optional<QPoint> pos = std::nullopt);

// Presses and releases `key` in the window that holds `widget`; the window's focus widget
// receives it, as from a keyboard.
void key_through_window(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// Types ASCII `text` key by key into the window that holds `widget`.
void type_through_window(QWidget* widget, const QString& text);

}  // namespace quelvo::testing
