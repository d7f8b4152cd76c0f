/*
 * Finds the native window behind a widget, sends it QTest mouse or key events, and calls settle()
 * before returning. A widget without such a window fails the test and gets no input.
 */
#include "tests/support/window_input.h"

#include "tests/support/portal_fixture.h"

#include <QTest>
#include <QWindow>

namespace quelvo::testing {

namespace {

// Null for a null widget, and for a top-level widget whose native window has not been created yet.
QWindow* handle_of(QWidget* widget) {
    QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

}  // namespace

void click_through_window(QWidget* widget, std::optional<QPoint> pos) {
    QWindow* window = handle_of(widget);
    if (!window) {
        QTest::qFail("click_through_window: the widget has no window", __FILE__, __LINE__);
        // qFail() only records the failure, so the function has to leave by itself.
        return;
    }
    // The window expects its own coordinates: (20, 10) in a child placed at (100, 50) is sent as
    // (120, 60).
    const QPoint at = widget->mapTo(widget->window(), pos.value_or(widget->rect().center()));
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    settle();
}

void key_through_window(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWindow* window = handle_of(widget);
    if (!window) {
        QTest::qFail("key_through_window: the widget has no window", __FILE__, __LINE__);
        return;
    }
    QTest::keyClick(window, key, modifiers);
    settle();
}

void type_through_window(QWidget* widget, const QString& text) {
    QWindow* window = handle_of(widget);
    if (!window) {
        QTest::qFail("type_through_window: the widget has no window", __FILE__, __LINE__);
        return;
    }
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    settle();
}

}  // namespace quelvo::testing
