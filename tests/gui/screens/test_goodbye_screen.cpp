// The goodbye screen and its GIF player: the logo, the fixed-delay frame cycle, the automatic
// close and "Exit Now", and that nothing scheduled outlives the screen.

#include "gif_writer.h"
#include "screens/goodbye_screen.h"
#include "widgets/gif_player.h"
#include "widgets/main_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Reading one corner pixel is enough to identify a frame, since make_gif fills each frame with a
// single colour. The label must hold a pixmap, because a null image has no pixel at (0, 0).
QColor pixel_of(const QLabel* label) {
    return label->pixmap().toImage().pixelColor(0, 0);
}

// QVERIFY returns only from this helper, so after a failed save the calling test is marked as
// failed but still runs on.
void write_png(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(QColor("#2e7d32"));
    QVERIFY(image.save(path));
}

}  // namespace

class TestGoodbyeScreen : public QObject {
    Q_OBJECT

  private:
    // Holds the assets of the current test only; init() replaces it before each test and each data
    // row.
    std::unique_ptr<QTemporaryDir> dir_;
    // Counts the calls of the exit callback, which the tests hand to the screen as a lambda.
    int exits_ = 0;

    QString at(const QString& name) const { return dir_->filePath(name); }
    // The path is built whether or not the file exists, so a missing asset is simply one the test
    // did not write. The lambda reads dir_ when it is called, and it must not outlive this object.
    GoodbyeScreen::AssetLookup lookup() const {
        return [this](const QString& name) { return at(name); };
    }

  private slots:
    void init() {
        // Assigning the new directory deletes the old one with its files, so a logo or GIF from an
        // earlier row cannot turn up in a later one.
        dir_ = std::make_unique<QTemporaryDir>();
        exits_ = 0;
    }

    void gif_frames_cycle_at_a_fixed_delay() {
        const auto colours = frame_colours(12);
        // The file records 500 ms per frame; the player ignores it.
        QVERIFY(write_file(at("anim.gif"), make_gif(4, 3, colours, 50)));
        QWidget parent;
        auto* player = new GifPlayer(&parent, at("anim.gif"), 60, "#0b1020");
        QCOMPARE(player->frame_count(), 12);
        QCOMPARE(player->current_index(), 0);
        QCOMPARE(pixel_of(player), colours[0]);
        // The first change is scheduled 60 ms after the player is built.
        QVERIFY(player->animation_timer()->isActive());
        QCOMPARE(player->animation_timer()->interval(), 60);
        // With the timer stopped, the first isActive() check in the loop can pass only if _animate
        // starts it again.
        player->animation_timer()->stop();
        // 25 steps go twice round the 12 frames and one further: n = 12 and n = 24 give index 0,
        // and n = 25 gives index 1. That is why the event-loop check after the loop waits for
        // index 2.
        for (int n = 1; n <= 25; ++n) {
            player->_animate(60);
            QCOMPARE(player->current_index(), n % 12);
            QCOMPARE(pixel_of(player), colours[static_cast<std::size_t>(n % 12)]);
            QCOMPARE(player->animation_timer()->interval(), 60);
            QVERIFY(player->animation_timer()->isActive());
        }
        // And on its own, through the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(player->current_index(), 2, 2000);
    }

    void gif_files_that_do_not_animate_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::addColumn<int>("frames");
        QTest::newRow("one frame") << make_gif(2, 2, frame_colours(1)) << 1;
        // The explicit length of 15 is needed because the data holds a zero byte; without it the
        // array would end after seven bytes.
        QTest::newRow("damaged") << QByteArray("GIF89a\x02\x00garbage", 15) << 0;
        QTest::newRow("missing") << QByteArray() << 0;
    }
    void gif_files_that_do_not_animate() {
        QFETCH(QByteArray, content);
        QFETCH(int, frames);
        // An empty row writes nothing, so the player gets a path with no file behind it.
        if (!content.isEmpty())
            QVERIFY(write_file(at("still.gif"), content));
        QWidget parent;
        auto* player = new GifPlayer(&parent, at("still.gif"), 60, "#0b1020");
        QCOMPARE(player->frame_count(), frames);
        QCOMPARE(player->pixmap().isNull(), frames == 0);
        // A single frame still keeps the timer running; it just comes back to index 0 each time.
        // Only a file with no readable frame leaves the timer idle.
        QCOMPARE(player->animation_timer()->isActive(), frames > 0);
        // Long enough for two ticks of 60 ms, so a wrong index change would show.
        QTest::qWait(150);
        QCOMPARE(player->current_index(), 0);
        QCOMPARE(player->autoFillBackground(), true);
        QCOMPARE(player->palette().color(QPalette::Window).name(), QStringLiteral("#0b1020"));
    }

    void logo_data() {
        QTest::addColumn<QSize>("quelvo_logo");  // empty: no file; (1, 0): a damaged file
        QTest::addColumn<QSize>("logo");
        QTest::addColumn<QSize>("shown");  // empty: no logo
        // The expected sizes fit a square of 260 with the proportions kept: 520 x 300 is halved to
        // 260 x 150, while 300 x 600 is bound by its height and becomes 130 x 260. A smaller
        // picture is not enlarged.
        QTest::newRow("wide logo reduced") << QSize(520, 300) << QSize() << QSize(260, 150);
        QTest::newRow("small logo kept") << QSize(100, 80) << QSize() << QSize(100, 80);
        QTest::newRow("logo.png when the first is missing")
            << QSize() << QSize(300, 600) << QSize(130, 260);
        QTest::newRow("neither") << QSize() << QSize() << QSize();
        QTest::newRow("damaged first, second not tried")
            << QSize(1, 0) << QSize(100, 80) << QSize();
    }
    void logo() {
        QFETCH(QSize, quelvo_logo);
        QFETCH(QSize, logo);
        QFETCH(QSize, shown);
        // This marker has to be tested first: its height is 0, so isEmpty() is true for it as well
        // and the next branch would write no file at all.
        if (quelvo_logo == QSize(1, 0))
            QVERIFY(write_file(at("quelvo_logo.png"), "not a png"));
        else if (!quelvo_logo.isEmpty())
            write_png(at("quelvo_logo.png"), quelvo_logo);
        if (!logo.isEmpty())
            write_png(at("logo.png"), logo);

        QWidget parent;
        auto* screen = new GoodbyeScreen(
            &parent, [this] { ++exits_; }, lookup(), 0);
        auto* label = screen->findChild<QLabel*>("goodbye_logo");
        // The label and the stored logo must agree: both are there or neither is.
        QCOMPARE(label != nullptr, !shown.isEmpty());
        QCOMPARE(screen->_logo.has_value(), !shown.isEmpty());
        if (label)
            QCOMPARE(label->pixmap().size(), shown);
        // Without a logo the column starts with the thank-you text.
        auto* column = screen->findChild<QWidget*>("goodbye_column");
        QWidget* first = nullptr;
        // Layout items such as stretches and spacers have no widget, so the loop skips them until
        // it meets the first real one.
        for (int i = 0; !first && i < column->layout()->count(); ++i)
            first = column->layout()->itemAt(i)->widget();
        QVERIFY(first);
        QCOMPARE(first->objectName(), shown.isEmpty() ? QStringLiteral("goodbye_thanks")
                                                      : QStringLiteral("goodbye_logo"));
        QCOMPARE(screen->findChild<QLabel*>("goodbye_thanks")->text(),
                 QStringLiteral("Thank you for using\nQUELVO PRO"));
    }

    void gif_shown_only_when_the_asset_exists() {
        QWidget parent;
        // Built before the GIF is written, and the next screen after it; the order matters because
        // the two screens share one directory.
        auto* without = new GoodbyeScreen(&parent, {}, lookup(), 0);
        QVERIFY(!without->findChild<GifPlayer*>());
        QVERIFY(write_file(at("thank_you.gif"), make_gif(2, 2, frame_colours(3))));
        auto* with = new GoodbyeScreen(&parent, {}, lookup(), 0);
        auto* player = with->findChild<GifPlayer*>();
        QVERIFY(player);
        QCOMPARE(player->frame_count(), 3);
        // The file records the default of 50 hundredths, that is 500 ms, so 60 can only come from
        // the screen.
        QCOMPARE(player->animation_timer()->interval(), 60);
    }

    void fills_its_parent() {
        QWidget bare;  // no layout yet: the screen makes one
        bare.resize(700, 500);
        auto* screen = new GoodbyeScreen(&bare, {}, lookup(), 0);
        bare.show();
        // The layout gives the screen its final geometry when the window is shown, so the
        // comparison has to wait for that.
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        QCOMPARE(screen->geometry(), bare.rect());
        QCOMPARE(bare.layout()->contentsMargins(), QMargins());
    }

    void closes_the_window_after_4000_ms() {
        MainWindow window;
        window.resize(800, 600);
        QSignalSpy closed(&window, &MainWindow::closed);
        // The callback holds a guarded pointer, so it does nothing if the window has been
        // destroyed before the timer fires.
        QPointer<MainWindow> target(&window);
        QElapsedTimer clock;
        // Started before the screen is built, so the elapsed time covers the whole life of the
        // close timer.
        clock.start();
        auto* screen = new GoodbyeScreen(
            &window,
            [target] {
                if (target)
                    target->close_for_good();
            },
            lookup());
        window.show();
        // No delay was passed to this screen, so this checks the default.
        QCOMPARE(screen->auto_close_timer()->interval(), 4000);
        QTest::qWait(3500);
        QCOMPARE(closed.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 3000);
        // The bound leaves 10 ms of tolerance below the nominal 4000.
        QVERIFY(clock.elapsed() >= 3990);
        QVERIFY(!window.isVisible());
    }

    void exit_now_exits_at_once_and_only_once() {
        QWidget parent;
        auto* screen = new GoodbyeScreen(
            &parent, [this] { ++exits_; }, lookup(), 150);
        parent.show();
        auto* button = screen->findChild<QPushButton*>("exit_now_button");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Exit Now"));
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Checked with no wait in between: the callback runs inside the click itself.
        QCOMPARE(exits_, 1);
        QVERIFY(!screen->auto_close_timer()->isActive());
        // Twice the 150 ms delay, so a timer left armed would have raised the count to 2.
        QTest::qWait(300);
        QCOMPARE(exits_, 1);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(exits_, 1);
    }

    void no_automatic_close_with_zero() {
        QWidget parent;
        auto* screen = new GoodbyeScreen(
            &parent, [this] { ++exits_; }, lookup(), 0);
        // With a delay of 0 there is no timer object at all, so code using auto_close_timer() has
        // to allow for null.
        QVERIFY(!screen->auto_close_timer());
        QTest::qWait(100);
        QCOMPARE(exits_, 0);
    }

    void nothing_runs_after_the_screen_is_gone() {
        QVERIFY(write_file(at("thank_you.gif"), make_gif(2, 2, frame_colours(4))));
        auto parent = std::make_unique<QWidget>();
        auto* screen = new GoodbyeScreen(
            parent.get(), [this] { ++exits_; }, lookup(), 100);
        parent->show();
        // Guarded pointers turn null when their object is deleted, which lets the test look at the
        // timers after the screen has gone.
        QPointer<QTimer> auto_close = screen->auto_close_timer();
        QPointer<QTimer> frames = screen->findChild<GifPlayer*>()->animation_timer();
        QVERIFY(auto_close && auto_close->isActive());
        QVERIFY(frames && frames->isActive());
        // Deletes the screen and, through it, the player and both timers. The plain screen pointer
        // dangles from here on.
        parent.reset();
        QVERIFY(auto_close.isNull());
        QVERIFY(frames.isNull());
        QTest::qWait(300);
        QCOMPARE(exits_, 0);
    }
};

QTEST_MAIN(TestGoodbyeScreen)
#include "test_goodbye_screen.moc"
