// The countdown of an attempt, on a steady clock moved by hand: the display, the single
// warning, the blinking of the last five minutes, time-up with the automatic submission, and
// one clock per attempt across the review screen.
#include "exam_helpers.h"
#include "portal/review_screen.h"
#include "widgets/cell_table.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString NAVY = QStringLiteral("#0b1020");
// Named colours are turned into the "#rrggbb" form that colour_of() returns, so the two can be
// compared as text.
const QString RED = QColor("red").name();
const QString YELLOW = QColor("yellow").name();

struct Shown {
    QString text;
    QString colour;
};

// A missing label gives empty strings, so a comparison fails with a readable message and a null
// pointer is never followed.
Shown clock_of(QLabel* label) {
    if (!label)
        return {};
    return {label->text(), colour_of(label, QPalette::WindowText)};
}

// The tick is called directly, without waiting for the timer. The label is asked for after it,
// because the tick may have changed what is on the screen. Boxes raised by the tick have been
// answered by the time this returns.
Shown tick_at(PortalFixture& f, QUELVO_PRO* p, int seconds_left) {
    set_time_left(f, p, seconds_left);
    return clock_of(p->_clock_label());
}

// Submit, then Yes to "Review Answers": the review screen, by real clicks.
void open_review(PortalFixture& f, QUELVO_PRO* p) {
    // Assigning the list replaces leftover answers, and it happens before the click because the
    // box is answered during it.
    f.boxes().answers = {true};
    click_in_window(find_button(p, QStringLiteral("Submit")));
    settle();
}

void return_to_exam(QUELVO_PRO* p) {
    click_in_window(find_button(p, QStringLiteral("Return to Exam")));
    settle();
}

}  // namespace

class TestExamTimer : public QObject {
    Q_OBJECT
  private slots:
    void formats_and_keeps_to_the_deadline();
    void warning_once_then_blinking();
    void time_a_box_stays_open_counts();
    void time_up_submits_without_a_question();
    void the_review_round_trip_keeps_the_time();
    void warning_is_not_repeated_after_a_round_trip();
    void warning_and_time_up_on_the_review_screen();
    void a_new_attempt_starts_a_full_clock();
};

void TestExamTimer::formats_and_keeps_to_the_deadline() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("01:00:00"));
    QCOMPARE(p->remaining_seconds(), std::optional<int>(3600));
    // The timer is single-shot: each tick sets the delay to the next one, so a late tick can be
    // made up for.
    QVERIFY(p->timer_id && p->timer_id->isActive() && p->timer_id->isSingleShot());
    QCOMPARE(p->timer_id->interval(), 1000);

    pass_time(f, p, 1000);
    QCOMPARE(clock_of(p->_exam_screen->timer_label).text, QStringLiteral("00:59:59"));
    QCOMPARE(clock_of(p->_exam_screen->timer_label).colour, YELLOW);
    // A late tick shows the time really left and the next one falls back on the second.
    pass_time(f, p, 2400);
    // 3.4 s have passed, which leaves 3596.6 s. Part seconds are rounded up, so 3597 s shows as
    // 00:59:57, and the display next changes when 3596 s are left, 600 ms later.
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:59:57"));
    QCOMPARE(p->timer_id->interval(), 600);
    QCOMPARE(tick_at(f, p, 3540).text, QStringLiteral("00:59:00"));
    // 301 s is the last second before the warning: still yellow, no blinking and no box.
    QCOMPARE(tick_at(f, p, 301).colour, YELLOW);
    QVERIFY(!p->timer_blink_state);
    QVERIFY(f.boxes().shown.empty());

    PortalFixture real;
    set_exam(real.portal(), QStringLiteral("REAL EXAM"), 5, QStringLiteral("real"));
    real.portal()->show_exam_window();
    // A real exam starts at 45 minutes where the practice attempt above had an hour.
    QCOMPARE(clock_of(real.portal()->_exam_screen->timer_label).text, QStringLiteral("00:45:00"));
    QCOMPARE(clock_of(real.portal()->_exam_screen->timer_label).colour, YELLOW);
}

void TestExamTimer::warning_once_then_blinking() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    QString shown_while_open;
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown&) {
        shown_while_open = p->_exam_screen->timer_label->text();
    };

    // The box opens inside this tick, so the lambda notes what the label says behind it. The label
    // must already show the new time by then.
    const Shown five = tick_at(f, p, 300);
    QCOMPARE(five.text, QStringLiteral("00:05:00"));
    QCOMPARE(five.colour, RED);
    QCOMPARE(f.boxes().shown.size(), 1u);
    QCOMPARE(f.boxes().last().kind, QStringLiteral("info"));
    QCOMPARE(f.boxes().last().title, QStringLiteral("Time Warning"));
    QCOMPARE(f.boxes().last().text,
             QStringLiteral(
                 "You have 5 minutes remaining...\n\nPlease review and submit your answers."));
    QCOMPARE(shown_while_open, QStringLiteral("00:05:00"));
    // The warning does not end the countdown: a timer is still there for the next tick.
    QVERIFY(p->timer_id);

    // Red on an even number of seconds left, invisible (the bar's own colour) on an odd one.
    pass_time(f, p, 1000);
    // 299 s is odd, so the text takes the bar's colour. The colour follows from the seconds left
    // and not from the number of ticks, so skipped ticks cannot put the blinking out of step.
    QCOMPARE(clock_of(p->_exam_screen->timer_label).text, QStringLiteral("00:04:59"));
    QCOMPARE(clock_of(p->_exam_screen->timer_label).colour, NAVY);
    QCOMPARE(tick_at(f, p, 298).colour, RED);
    QCOMPARE(tick_at(f, p, 297).colour, NAVY);
    // A warning that a slow tick passed over is still given once, and never again.
    QCOMPARE(tick_at(f, p, 120).colour, RED);
    QCOMPARE(f.boxes().shown.size(), 1u);

    PortalFixture late;
    set_exam(late.portal(), QStringLiteral("Leadership"), 5);
    late.portal()->show_exam_window();
    // The jump goes from the full hour to 290 s and never lands on 300, so the warning has to test
    // for "at or below" the limit, not for equality.
    tick_at(late, late.portal(), 290);
    QCOMPARE(titles(late.boxes()), QStringList{"Time Warning"});
}

void TestExamTimer::time_a_box_stays_open_counts() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    // The student reads the warning for 40 s: the clock goes on meanwhile.
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown& shown) {
        if (shown.title == QLatin1String("Time Warning"))
            f.steady_ms += 40'000;
    };
    tick_at(f, p, 300);
    // 300 s less the 40 s of reading is 260 s, or 00:04:20. The label is brought up to date after
    // the box closes, without another tick from outside.
    QCOMPARE(clock_of(p->_exam_screen->timer_label).text, QStringLiteral("00:04:20"));
    QCOMPARE(p->remaining_seconds(), std::optional<int>(260));

    // A question of the submission road left open for a minute counts as well.
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown& shown) {
        if (shown.title == QLatin1String("Review Answers"))
            pass_time(f, p, 60'000);
    };
    // No to both boxes drops the submission, which leaves the exam window and its clock in place
    // for the next check.
    f.boxes().answers = {false, false};
    click_in_window(find_button(p, QStringLiteral("Submit")));
    // 260 s less one minute is 200 s, or 00:03:20. The tick inside the open box must not disturb
    // the submission that is waiting for its answer.
    QCOMPARE(clock_of(p->_exam_screen->timer_label).text, QStringLiteral("00:03:20"));

    // The time runs out behind an open warning: time-up follows as soon as it is closed.
    PortalFixture g;
    auto* q = g.portal();
    set_exam(q, QStringLiteral("Leadership"), 5);
    q->show_exam_window();
    g.boxes().while_open = [&](const ScriptedMessageBoxes::Shown& shown) {
        if (shown.title == QLatin1String("Time Warning"))
            g.steady_ms += 400'000;
    };
    // The box uses up 400 s of the 300 s left, so the deadline has passed when it closes. The same
    // tick has to go on to time-up.
    tick_at(g, q, 300);
    QCOMPARE(titles(g.boxes()), (QStringList{"Time Warning", "Time's up"}));
    QCOMPARE(q->_submissions_recorded, 1);
}

void TestExamTimer::time_up_submits_without_a_question() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    // Jumping to the last second gives the overdue warning first. The lambda is set after it, so
    // what it notes comes from the time-up box.
    tick_at(f, p, 1);
    QString shown_while_open;
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown&) {
        shown_while_open = p->_exam_screen->timer_label->text() + " " +
                           colour_of(p->_exam_screen->timer_label, QPalette::WindowText);
    };
    pass_time(f, p, 1000);

    QCOMPARE(titles(f.boxes()), (QStringList{"Time Warning", "Time's up"}));
    QCOMPARE(f.boxes().last().text,
             QStringLiteral("Time is up! Your exam will be submitted automatically."));
    // The label has reached zero before the box opens, and it is red because 0 is even.
    QCOMPARE(shown_while_open, QStringLiteral("00:00:00 ") + RED);
    // No answers were scripted and no confirmation appears among the titles: the automatic
    // submission asks nothing.
    QCOMPARE(p->_submissions_recorded, 1);
    QVERIFY(p->_exam_submitted);
    QVERIFY(!p->remaining);
    QVERIFY(!p->timer_id);
    // After the attempt there is no time at all, an empty optional, which is different from 0
    // seconds left.
    QVERIFY(!p->remaining_seconds());
    QVERIFY(p->_active_results_canvas);
    // Nothing of the finished attempt ticks on the results screen.
    f.steady_ms += 10'000;
    // A stray tick after the submission must find no running attempt. Otherwise it would open a
    // third box or submit a second time.
    p->update_timer();
    QCOMPARE(f.boxes().shown.size(), 2u);
    QCOMPARE(p->_submissions_recorded, 1);
}

void TestExamTimer::the_review_round_trip_keeps_the_time() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("REAL EXAM"), 5, QStringLiteral("real"));
    p->show_exam_window();
    pass_time(f, p, 600'000);  // ten minutes on the exam window
    // 45 minutes less ten.
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:35:00"));
    click_in_window(find_button(p, QStringLiteral("Next Page")));

    open_review(f, p);
    QVERIFY(p->_review_screen->review_timer_label &&
            p->_review_screen->review_timer_label->isVisible());
    QCOMPARE(clock_of(p->_review_screen->review_timer_label).text,
             QStringLiteral("Time left: 00:35:00"));
    QCOMPARE(clock_of(p->_review_screen->review_timer_label).colour, YELLOW);
    // The review is exam time: the clock runs there.
    QVERIFY(p->timer_id);
    pass_time(f, p, 5000);
    QCOMPARE(p->_review_screen->review_timer_label->text(), QStringLiteral("Time left: 00:34:55"));
    f.steady_ms += 20 * 60'000;

    return_to_exam(p);
    // 34:55 less twenty minutes is 14:55. No tick ran during those minutes, so the exam window
    // must work out the time from the deadline and not from the last text shown.
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:14:55"));
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 2 of 5"));

    // Through a GO button as well, and only one countdown runs.
    QPointer<QTimer> old_tick = p->timer_id;
    open_review(f, p);
    // The table is wider than this small screen: the row's GO is scrolled into view first.
    p->_review_screen->_review_table->scrollTo(
        p->_review_screen->_review_table->model()->index(3, 5));
    // Brings 14:55 down to a round 14:00, again without a tick.
    f.steady_ms += 55'000;
    // Rows count from 0, so the button of row 3 leads to question 4.
    click_in_window(p->_review_screen->review_row_buttons[3]);
    settle();
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:14:00"));
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 4 of 5"));
    QVERIFY(old_tick.isNull());
    QVERIFY(p->timer_id);
    QCOMPARE(f.boxes().shown.size(), 2u);  // the two "Review Answers" questions only
}

void TestExamTimer::warning_is_not_repeated_after_a_round_trip() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    // Uses up the single warning on the exam window, before either change of screen.
    tick_at(f, p, 300);
    QCOMPARE(titles(f.boxes()), QStringList{"Time Warning"});

    open_review(f, p);
    pass_time(f, p, 1000);
    QCOMPARE(clock_of(p->_review_screen->review_timer_label).text,
             QStringLiteral("Time left: 00:04:59"));
    // The review screen blinks by the same rule: 299 s is odd and hidden, 298 s is even and red.
    QCOMPARE(clock_of(p->_review_screen->review_timer_label).colour, NAVY);
    pass_time(f, p, 1000);
    QCOMPARE(clock_of(p->_review_screen->review_timer_label).colour, RED);
    return_to_exam(p);
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:04:58"));
    QCOMPARE(colour_of(p->_exam_screen->timer_label, QPalette::WindowText), RED);
    pass_time(f, p, 1000);
    // 100 s is 00:01:40, well below the limit, yet the titles still hold one warning. What was
    // already shown has to outlast the rebuilding of the screens.
    tick_at(f, p, 100);
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:01:40"));
    QCOMPARE(titles(f.boxes()), (QStringList{"Time Warning", "Review Answers"}));
}

void TestExamTimer::warning_and_time_up_on_the_review_screen() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    click_in_window(p->_exam_screen->option_rbs[0]);  // question 1 answered "A", correct
    open_review(f, p);

    // The attempt came here with its full hour, so this is the first tick at the limit and the box
    // opens over the review.
    tick_at(f, p, 300);  // falls due on the review screen
    QCOMPARE(titles(f.boxes()), (QStringList{"Review Answers", "Time Warning"}));
    QCOMPARE(clock_of(p->_review_screen->review_timer_label).colour, RED);

    QString shown_while_open;
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown&) {
        shown_while_open = p->_review_screen->review_timer_label->text();
    };
    // Stops one second short, so that the next tick reaches zero through the timer's own signal.
    tick_at(f, p, 1);
    pass_time(f, p, 1000);
    QCOMPARE(titles(f.boxes()), (QStringList{"Review Answers", "Time Warning", "Time's up"}));
    QCOMPARE(f.boxes().last().text,
             QStringLiteral("Time is up! Your exam will be submitted automatically."));
    QCOMPARE(shown_while_open, QStringLiteral("Time left: 00:00:00"));
    settle();
    QCOMPARE(p->_submissions_recorded, 1);
    // The time-up submission counts as one attempt, just like a submission by hand.
    QCOMPARE(p->_get_attempt_info(QStringLiteral("Leadership")).attempts, 1);
    // One right answer out of five is 20 percent; the four blank ones score nothing.
    QCOMPARE(*p->_get_attempt_info(QStringLiteral("Leadership")).last, 20.0);  // 1 of 5
    QVERIFY(p->_active_results_canvas && p->_active_results_canvas->isVisible());
    QVERIFY(!p->timer_id);
}

void TestExamTimer::a_new_attempt_starts_a_full_clock() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    tick_at(f, p, 300);
    // No turns down the review and the next Yes confirms the submission, so the attempt ends from
    // the exam window with its warning already given.
    f.boxes().answers = {false, true, true};
    click_in_window(find_button(p, QStringLiteral("Submit")));
    QCOMPARE(p->_submissions_recorded, 1);
    settle();

    // The second attempt uses the same portal and the same key, so whatever the first left behind
    // in the timer would show up here.
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    QCOMPARE(clock_of(p->_exam_screen->timer_label).text, QStringLiteral("01:00:00"));
    QVERIFY(!p->time_warning_shown);
    tick_at(f, p, 300);
    // The last box is a warning again: once per attempt, not once per portal.
    QCOMPARE(f.boxes().last().title, QStringLiteral("Time Warning"));
}

QTEST_MAIN(TestExamTimer)
#include "test_exam_timer.moc"
