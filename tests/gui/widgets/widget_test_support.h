#pragma once

// Small helpers of the widget tests: a shown top-level window and its pixels.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace quelvo::testing {

// Shows `window` and waits until the window system has exposed it.
inline bool show_and_expose(QWidget* window) {
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

// The colour `widget` paints at `pos` (its own coordinates).
inline QColor painted_at(QWidget* widget, QPoint pos) {
    return widget->grab().toImage().pixelColor(pos);
}

// Input through the widget's top-level QWindow, as the window system delivers it (the modal
// block of the window applies), followed by the events it posts.
inline void pump_events() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

inline void click_through_window(QWidget* widget, QPoint pos) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, pos));
    pump_events();
}

inline void click_through_window(QWidget* widget) {
    click_through_window(widget, widget->rect().center());
}

inline void key_through_window(QWidget* widget, Qt::Key key) {
    QTest::keyClick(widget->window()->windowHandle(), key);
    pump_events();
}

}  // namespace quelvo::testing
