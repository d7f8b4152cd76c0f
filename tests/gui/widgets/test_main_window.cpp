// MainWindow: the close button runs the bound handler, else closes for real.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/main_window.h"

#include <QSignalSpy>
#include <QWindow>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// A close request on the native window, the road of the title bar's close button.
void press_close_button(QWidget* window) {
    // The widget needs its native window by now, since windowHandle() returns null before that, so
    // both calls come after show_and_expose().
    window->windowHandle()->close();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void close_button_runs_the_bound_handler_or_closes() {
        MainWindow window;
        window.resize(300, 200);
        QVERIFY(show_and_expose(&window));
        QSignalSpy closed(&window, &MainWindow::closed);
        int handled = 0;
        window.bind_close_to([&] { ++handled; });
        QVERIFY(window.close_bound());
        press_close_button(&window);
        QCOMPARE(handled, 1);
        // Running the handler is not enough: the close request must also be swallowed, so the
        // window stays up and closed() stays silent.
        QVERIFY(window.isVisible());
        QCOMPARE(closed.count(), 0);

        // The same window goes on in use, so the spy's count rises from 0 to 1 by this second
        // request alone.
        window.bind_close_to_default();
        QVERIFY(!window.close_bound());
        press_close_button(&window);
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.count(), 1);
    }

    void close_for_good_ignores_the_handler() {
        MainWindow window;
        window.resize(300, 200);
        QVERIFY(show_and_expose(&window));
        QSignalSpy closed(&window, &MainWindow::closed);
        int handled = 0;
        window.bind_close_to([&] { ++handled; });
        // The handler is still bound here, so a count of 0 shows that it was passed over, not that
        // none was set.
        window.close_for_good();
        QCOMPARE(handled, 0);
        QVERIFY(!window.isVisible());
        QCOMPARE(closed.count(), 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
