// The start-up's splash road: the splash is shown full-screen, modal and briefly on top, and
// closing it without agreeing ends the program (the main window is still hidden).

#include "app/startup.h"
#include "paths/path_utils.h"
#include "screens/splash_screen.h"
#include "widgets/main_window.h"
#include "widgets/window_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <utility>

using namespace quelvo;

namespace {

QWidget* loading_intro() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("loading_intro"))
            return w;
    return nullptr;
}

// Counts the Show and Hide events of the widgets of one object name, wherever they are sent.
class ShowCounter : public QObject {
  public:
    explicit ShowCounter(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    int shows = 0;
    int hides = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWidgetType() && watched->objectName() == name_) {
            shows += event->type() == QEvent::Show;
            hides += event->type() == QEvent::Hide;
        }
        return false;
    }

  private:
    QString name_;
};

}  // namespace

class TestSplashFlow : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir base_;

  private slots:
    void initTestCase() {
        paths::override_base_dir({base_.path(), std::nullopt});
        // A window icon, so that the windows have one to share.
        QDir().mkpath(base_.filePath(QStringLiteral("assets")));
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(QColor(QStringLiteral("#1e88e5")));
        QVERIFY(icon.save(base_.filePath(QStringLiteral("assets/quelvo_pro_icon.ico")), "ICO"));
    }

    // One native window, shown once and never hidden and re-shown: the stay-on-top release
    // keeps the window (a re-made one flickers and loses its modality until shown again).
    void splash_is_made_and_shown_once() {
        ShowCounter counter(QStringLiteral("splash_screen"));
        MainWindow window;
        window.hide();
        start_splash_flow(&window, paths::find_app_icon());
        QPointer<SplashScreen> splash = window.findChild<SplashScreen*>();
        QVERIFY(splash);
        QPointer<QWindow> native = splash->windowHandle();
        QVERIFY(native);
        QVERIFY(native->flags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(native->modality(), Qt::ApplicationModal);
        QTRY_VERIFY(!(splash->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!(native->flags() & Qt::WindowStaysOnTopHint));
        QTest::qWait(50);
        QCOMPARE(splash->windowHandle(), native.data());
        QCOMPARE(counter.shows, 1);
        QCOMPARE(counter.hides, 0);
        QVERIFY(QApplication::activeModalWidget() == splash);
        // The icon is the one built for the run, not decoded again for this window.
        const QIcon shared = shared_icon(*paths::find_app_icon());
        QVERIFY(!shared.isNull());
        QCOMPARE(splash->windowIcon().cacheKey(), shared.cacheKey());
        delete splash;
    }

    void intro_is_made_and_shown_once() {
        ShowCounter counter(QStringLiteral("loading_intro"));
        MainWindow window;
        window.hide();
        QPointer<QWidget> intro = show_loading_intro(&window, nullptr, 1500);
        QVERIFY(intro);
        QPointer<QWindow> native = intro->windowHandle();
        QVERIFY(native);
        QVERIFY(native->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(native->flags() & Qt::FramelessWindowHint);
        QTRY_VERIFY(!(intro->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!(native->flags() & Qt::WindowStaysOnTopHint));
        QVERIFY(native->flags() & Qt::FramelessWindowHint);
        QCOMPARE(intro->windowHandle(), native.data());
        QCOMPARE(counter.shows, 1);
        QCOMPARE(counter.hides, 0);
        QCOMPARE(intro->windowIcon().cacheKey(), shared_icon(*paths::find_app_icon()).cacheKey());
        delete intro;
    }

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
