// The agreement splash screen: the pulses, the agreement gate of "Proceed", closing it without
// agreeing, and that nothing it scheduled outlives it.

#include "installation_settings.h"
#include "paths/path_utils.h"
#include "screens/splash_screen.h"
#include "tests/support/scripted_message_boxes.h"
#include "widgets/soft_pulse.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// The name has the form "#rrggbb" in lower case, so expected colours must be written that way too.
QString text_colour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText).name();
}

}  // namespace

class TestSplashScreen : public QObject {
    Q_OBJECT

  private:
    // An empty directory that stands in as the base folder for the whole run, so it has to live as
    // long as the test object.
    QTemporaryDir base_;
    // One recorder serves all the splashes; its entries pile up until init() clears them.
    std::shared_ptr<ScriptedMessageBoxes> boxes_ = std::make_shared<ScriptedMessageBoxes>();
    int agreed_ = 0;

    // The splash has no parent to delete it. A test that leaves it open deletes it or holds it in
    // a unique_ptr; a test that closes it uses a QPointer, because the closed window deletes
    // itself and a unique_ptr would delete it a second time.
    SplashScreen* make_splash(std::function<void()> on_agree) {
        return new SplashScreen(nullptr, std::move(on_agree), boxes_);
    }
    static void click(QWidget* widget) {
        // A widget that was not found fails the test here instead of being dereferenced on the
        // next line.
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

  private slots:
    void initTestCase() {
        // No icon lookup reaches the real asset folders.
        paths::override_base_dir({base_.path(), std::nullopt});
    }
    void init() {
        boxes_->shown.clear();
        agreed_ = 0;
    }

    void window_and_texts() {
        QPointer<SplashScreen> splash = make_splash([] {});
        QCOMPARE(splash->windowTitle(), QStringLiteral("QUELVO PRO – Instructions & Introduction"));
        // Nothing in the test calls show(): the window is visible as soon as it is constructed.
        QVERIFY(splash->isVisible());
        QVERIFY(splash->windowState() & Qt::WindowFullScreen);
        QCOMPARE(splash->findChild<QLabel*>("splash_pro_label")->text(), QStringLiteral("PRO"));
        QCOMPARE(text_colour(splash->findChild<QLabel*>("splash_pro_label")),
                 QStringLiteral("#ffd700"));

        // The two e-mail addresses of the setting, joined by a bar with a space on each side.
        const QStringList emails = QString::fromUtf8(settings::CONTACT_EMAILS).split(';');
        QCOMPARE(emails.size(), 2);
        // Trimming allows spaces around the semicolon in the setting: "one; two" gives "📧 one |
        // two".
        const QString email_line =
            QStringLiteral("📧 ") + emails[0].trimmed() + " | " + emails[1].trimmed();
        bool found = false;
        // Each text is split into lines and compared line by line, so the address line must match
        // in full and not just as part of a longer line.
        for (QLabel* label : splash->findChildren<QLabel*>())
            found = found || label->text().split('\n').contains(email_line);
        QVERIFY2(found, qPrintable(email_line));
        delete splash;
    }

    // The body labels keep their heights for widths: they must still answer what a label of the
    // same text answers, at every width and after the fit to the view has moved their limits.
    void body_labels_measure_like_plain_labels() {
        std::unique_ptr<SplashScreen> splash(make_splash({}));
        QLabel* contact = nullptr;
        for (QLabel* label : splash->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("📧")))
                contact = label;
        QVERIFY(contact);
        // The reference label copies the text, format, font, wrapping and alignment, since a
        // difference in these could change the height and make the comparison meaningless.
        QLabel plain(contact->text());
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(contact->font());
        plain.setWordWrap(true);
        plain.setAlignment(contact->alignment());
        // The third range repeats the first, so heights remembered from before the limits moved
        // are asked for again and a stale one would show.
        for (const auto& [low, high] :
             {std::pair{300, 900}, std::pair{200, 400}, std::pair{300, 900}}) {
            contact->setMinimumWidth(low);
            contact->setMaximumWidth(high);
            plain.setMinimumWidth(low);
            plain.setMaximumWidth(high);
            // 900 comes twice in a row and 250 returns at the end, which covers both an immediate
            // repeat and an earlier width. 150 lies below each minimum, and 900 is above the
            // maximum of the middle range.
            for (int width : {150, 250, 400, 900, 900, 250}) {
                QCOMPARE(contact->heightForWidth(width), plain.heightForWidth(width));
            }
        }
    }

    void pulse_colours_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        // The colour moves from one end to the other in 80 steps and back in the next 80. At step
        // 40 the title's red is halfway between 227 and 180, 203.5, with the fraction dropped:
        // 203, or cb. Step 120 is 160 - 120 = 40 steps from the start, so it gives the same
        // colour.
        QTest::newRow("title 0") << "splash_title_label" << 0 << "#e3f2fd";
        QTest::newRow("title 40") << "splash_title_label" << 40 << "#cbdffe";
        QTest::newRow("title 80") << "splash_title_label" << 80 << "#b4cdff";
        QTest::newRow("title 120 (40 on the way back)") << "splash_title_label" << 120 << "#cbdffe";
        QTest::newRow("title 160 (a full cycle)") << "splash_title_label" << 160 << "#e3f2fd";
        QTest::newRow("slogan 0") << "splash_slogan_label" << 0 << "#cfd8dc";
        QTest::newRow("slogan 40") << "splash_slogan_label" << 40 << "#b2c6dc";
        QTest::newRow("slogan 80") << "splash_slogan_label" << 80 << "#96b4dc";
    }
    void pulse_colours() {
        QFETCH(QString, label);
        QFETCH(int, step);
        QFETCH(QString, expected);
        std::unique_ptr<SplashScreen> splash(make_splash({}));
        auto* target = splash->findChild<QLabel*>(label);
        QVERIFY(target);
        // The pulse is a child of the label it colours, so it is looked up there and is deleted
        // along with it.
        auto* pulse = target->findChild<SoftPulse*>();
        QVERIFY(pulse);
        QCOMPARE(pulse->timer()->interval(), 120);
        QVERIFY(pulse->timer()->isActive());
        // Left to the timer, step 160 would take 160 x 120 ms, over 19 seconds; stopping it also
        // keeps stray ticks out of the count.
        pulse->stop();  // the test steps it by hand from here
        // The first tick (step 0) ran when the splash was built.
        for (int tick = 1; tick <= step; ++tick)
            pulse->tick();
        QCOMPARE(text_colour(target), expected);
        // "PRO" does not pulse.
        QVERIFY(!splash->findChild<QLabel*>("splash_pro_label")->findChild<SoftPulse*>());
    }

    void proceed_without_the_tick_warns_every_time() {
        QPointer<SplashScreen> splash = make_splash([this] { ++agreed_; });
        auto* box = splash->findChild<QCheckBox*>("agree_checkbox");
        auto* proceed = splash->findChild<QPushButton*>("proceed_button");
        click(proceed);
        click(proceed);
        click(box);  // ticked
        QVERIFY(splash->agree_var());
        click(box);  // and unticked again
        QVERIFY(!splash->agree_var());
        click(proceed);
        // Gives a callback queued by mistake the time to run before agreed_ is checked.
        QTest::qWait(50);
        // Two warnings come from the clicks before the tick and one from the click after it was
        // removed; changing the box itself warns about nothing.
        QCOMPARE(boxes_->shown.size(), std::size_t(3));
        for (const ScriptedMessageBoxes::Shown& w : boxes_->shown) {
            QCOMPARE(w.kind, QStringLiteral("warning"));
            QCOMPARE(w.title, QStringLiteral("Agreement required"));
            QCOMPARE(w.text, QStringLiteral("Please agree to the instructions before proceeding."));
        }
        QCOMPARE(agreed_, 0);
        QVERIFY(splash && splash->isVisible());
        delete splash;
    }

    void proceed_with_the_tick_runs_the_callback_once_after_the_window_is_gone() {
        // Declared before the splash is made because the callback captures it by reference and
        // looks at it when it runs.
        QPointer<SplashScreen> splash;
        bool window_gone_at_call = false;
        splash = make_splash([&] {
            ++agreed_;
            // True only if the window was already deleted, not merely hidden, when the callback
            // started.
            window_gone_at_call = splash.isNull();
        });
        QSignalSpy dismissed(splash.data(), &SplashScreen::dismissed);
        click(splash->findChild<QCheckBox*>("agree_checkbox"));
        click(splash->findChild<QPushButton*>("proceed_button"));
        // The button belongs to the window being closed, so the callback and the deletion wait
        // until its click handler has returned.
        QCOMPARE(agreed_, 0);  // not while the click is being handled
        QTRY_COMPARE(agreed_, 1);
        QVERIFY(window_gone_at_call);
        // Leaves time for a second, unwanted call to show up.
        QTest::qWait(100);
        QCOMPARE(agreed_, 1);
        QVERIFY(boxes_->shown.empty());
        // Closing through "Proceed" must not count as a dismissal, or the listener would treat an
        // agreement as a refusal.
        QCOMPARE(dismissed.count(), 0);
    }

    void proceed_without_a_callback_only_closes() {
        // Calling an empty std::function throws, so this path has to close the window without
        // invoking it.
        QPointer<SplashScreen> splash = make_splash({});
        click(splash->findChild<QCheckBox*>("agree_checkbox"));
        click(splash->findChild<QPushButton*>("proceed_button"));
        QTRY_VERIFY(splash.isNull());
        QVERIFY(boxes_->shown.empty());
    }

    void closing_without_proceed_is_a_dismissal_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("not ticked") << false;
        // Ticking the box is not enough to agree; only "Proceed" is.
        QTest::newRow("ticked but closed by the window manager") << true;
    }
    void closing_without_proceed_is_a_dismissal() {
        QFETCH(bool, ticked);
        QPointer<SplashScreen> splash = make_splash([this] { ++agreed_; });
        QSignalSpy dismissed(splash.data(), &SplashScreen::dismissed);
        if (ticked)
            click(splash->findChild<QCheckBox*>("agree_checkbox"));
        QVERIFY(splash->close());
        // The signal is sent during close(), while the window still exists; the deletion follows
        // later through the event loop.
        QCOMPARE(dismissed.count(), 1);
        QTRY_VERIFY(splash.isNull());
        QTest::qWait(50);
        QCOMPARE(agreed_, 0);
    }

    void no_pulse_runs_after_the_window_is_gone() {
        QPointer<SplashScreen> splash = make_splash({});
        std::vector<QPointer<QTimer>> timers;
        // The search covers all descendants, so it reaches the timers inside the pulses of the
        // labels.
        for (QTimer* timer : splash->findChildren<QTimer*>())
            timers.emplace_back(timer);
        // One timer for the title and one for the slogan; another QTimer anywhere below the splash
        // would change this count.
        QCOMPARE(timers.size(), std::size_t(2));
        QPointer<QLabel> title = splash->findChild<QLabel*>("splash_title_label");
        click(splash->findChild<QCheckBox*>("agree_checkbox"));
        click(splash->findChild<QPushButton*>("proceed_button"));
        // Closed: the pulses have stopped even before the window is deleted.
        for (const auto& timer : timers)
            QVERIFY(timer.isNull() || !timer->isActive());
        QTRY_VERIFY(splash.isNull());
        // The label goes with its window, so a late tick would have had nothing left to colour.
        QVERIFY(title.isNull());
        for (const auto& timer : timers)
            QVERIFY(timer.isNull());
    }
};

QTEST_MAIN(TestSplashScreen)
#include "test_splash_screen.moc"
