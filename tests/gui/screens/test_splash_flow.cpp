// The start-up's splash road: the splash is shown full-screen, modal and briefly on top, and
// closing it without agreeing ends the program (the main window is still hidden).

#include "app/startup.h"
#include "paths/path_utils.h"
#include "screens/splash_screen.h"
#include "widgets/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;

namespace {

QWidget* loading_intro() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("loading_intro"))
            return w;
    return nullptr;
}

}  // namespace

class TestSplashFlow : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir base_;

  private slots:
    void initTestCase() { paths::override_base_dir({base_.path(), std::nullopt}); }

    void splash_is_modal_full_screen_and_on_top_only_at_first() {
        MainWindow window;
        window.hide();
        start_splash_flow(&window, std::nullopt);
        QPointer<SplashScreen> splash = window.findChild<SplashScreen*>();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QVERIFY(splash->isWindow());
        QVERIFY(splash->windowState() & Qt::WindowFullScreen);
        QCOMPARE(splash->windowModality(), Qt::ApplicationModal);
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(QApplication::activeModalWidget() == splash);
        QTRY_VERIFY(!(splash->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(splash->isVisible());
        QVERIFY(splash->windowState() & Qt::WindowFullScreen);
        QVERIFY(!loading_intro());
    }

    void closing_the_splash_ends_the_program() {
        MainWindow window;
        window.hide();
        QSignalSpy closed(&window, &MainWindow::closed);
        start_splash_flow(&window, std::nullopt);
        QPointer<SplashScreen> splash = window.findChild<SplashScreen*>();
        QVERIFY(splash);
        splash->close();  // what the window manager's close button does
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(splash.isNull());
        QTest::qWait(50);
        QVERIFY(!loading_intro());  // the accept road did not run
        QVERIFY(!window.isVisible());
    }

    void agreeing_leads_to_the_loading_intro() {
        MainWindow window;
        window.hide();
        QSignalSpy closed(&window, &MainWindow::closed);
        start_splash_flow(&window, std::nullopt);
        QPointer<SplashScreen> splash = window.findChild<SplashScreen*>();
        QVERIFY(splash);
        auto* box = splash->findChild<QCheckBox*>("agree_checkbox");
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        auto* proceed = splash->findChild<QPushButton*>("proceed_button");
        QTest::mouseClick(proceed, Qt::LeftButton, {}, proceed->rect().center());
        QTRY_VERIFY(loading_intro());
        QVERIFY(splash.isNull());
        QCOMPARE(closed.count(), 0);
        // Stop here: the intro would go on to build the portal on this window.
        delete loading_intro();
    }
};

QTEST_MAIN(TestSplashFlow)
#include "test_splash_flow.moc"
