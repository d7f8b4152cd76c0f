// Window state kept in place: the stay-on-top release, the paint hold of a window that changes
// size, and the icons shared by every window.

#include "widgets/window_state.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace quelvo;

class TestWindowState : public QObject {
    Q_OBJECT
  private slots:
    void stay_on_top_is_released_on_the_same_native_window() {
        QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        window.show();
        QPointer<QWindow> native = window.windowHandle();
        QVERIFY(native && (native->flags() & Qt::WindowStaysOnTopHint));
        release_stay_on_top(&window);
        QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!(native->flags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(window.windowHandle(), native.data());
        QVERIFY(window.isVisible());
        release_stay_on_top(&window);  // nothing to release: nothing changes
        QCOMPARE(window.windowHandle(), native.data());
    }

    // Paints wait for the new size, and for no more than the time given when none comes.
    void paints_are_held_until_the_size_changes() {
        QWidget window;
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        hold_paints_until_resized(&window, 5000);
        QVERIFY(!window.updatesEnabled());
        window.resize(300, 200);  // the same size: still held
        QTest::qWait(20);
        QVERIFY(!window.updatesEnabled());
        window.resize(400, 250);
        QTRY_VERIFY_WITH_TIMEOUT(window.updatesEnabled(), 1000);

        hold_paints_until_resized(&window, 100);
        QVERIFY(!window.updatesEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(window.updatesEnabled(), 1000);

        QWidget hidden;  // a window that is not shown is not held
        hold_paints_until_resized(&hidden, 5000);
        QVERIFY(hidden.updatesEnabled());
    }

    void an_icon_file_is_decoded_once_for_every_window() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("icon.ico"));
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(path, "ICO"));
        const QIcon first = shared_icon(path);
        QVERIFY(!first.isNull());
        QCOMPARE(shared_icon(path).cacheKey(), first.cacheKey());
        QCOMPARE(first.pixmap(32).toImage().pixelColor(16, 16), QColor(Qt::darkBlue));
    }
};

QTEST_MAIN(TestWindowState)
#include "test_window_state.moc"
