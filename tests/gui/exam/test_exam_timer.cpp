// The countdown, driven tick by tick: the display, the single warning, the blinking of the
// last five minutes, time-up with the automatic submission, and stopping with its label.
#include "exam_helpers.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString NAVY = QStringLiteral("#0b1020");
const QString RED = QColor("red").name();
const QString YELLOW = QColor("yellow").name();

struct Tick {
    QString text;
    QString colour;
};

Tick tick(QUELVO_PRO* p, int remaining) {
    p->remaining = remaining;
    p->update_timer();
    return {p->timer_label->text(), colour_of(p->timer_label, QPalette::WindowText)};
}

}  // namespace

class TestExamTimer : public QObject {
    Q_OBJECT
  private slots:
    void formats_and_schedules_the_next_tick();
    void warning_once_then_blinking();
    void time_up_submits_without_a_question();
    void stops_by_itself_when_its_label_is_gone();
    void every_showing_starts_a_fresh_countdown();
};

void TestExamTimer::formats_and_schedules_the_next_tick() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    QCOMPARE(p->timer_label->text(), QStringLiteral("01:00:00"));
    QCOMPARE(*p->remaining, 3599);
    QVERIFY(p->timer_id && p->timer_id->isActive() && p->timer_id->isSingleShot());
    QCOMPARE(p->timer_id->interval(), 1000);

    // The scheduled tick shows one second less.
    QMetaObject::invokeMethod(p->timer_id, "timeout");
    QCOMPARE(p->timer_label->text(), QStringLiteral("00:59:59"));
    QCOMPARE(*p->remaining, 3598);
    QCOMPARE(tick(p, 3661).text, QStringLiteral("01:01:01"));
    QCOMPARE(tick(p, 301).colour, YELLOW);
    QVERIFY(!p->timer_blink_state);
    QVERIFY(f.boxes().shown.empty());
}

void TestExamTimer::warning_once_then_blinking() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    QString shown_while_open;
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown&) {
        shown_while_open = p->timer_label->text();
    };

    const Tick five = tick(p, 300);
    QCOMPARE(five.text, QStringLiteral("00:05:00"));
    QCOMPARE(five.colour, RED);
    QCOMPARE(f.boxes().shown.size(), 1u);
    QCOMPARE(f.boxes().last().kind, QStringLiteral("info"));
    QCOMPARE(f.boxes().last().title, QStringLiteral("Time Warning"));
    QCOMPARE(f.boxes().last().text,
             QStringLiteral(
                 "You have 5 minutes remaining...\n\nPlease review and submit your answers."));
    QCOMPARE(shown_while_open, QStringLiteral("00:05:00"));
    QCOMPARE(*p->remaining, 299);
    QVERIFY(p->timer_id);

    // Red on an even number of seconds left, invisible (the bar's own colour) on an odd one.
    const Tick after = tick(p, 299);
    QCOMPARE(after.text, QStringLiteral("00:04:59"));
    QCOMPARE(after.colour, NAVY);
    QCOMPARE(tick(p, 298).colour, RED);
    QCOMPARE(tick(p, 297).colour, NAVY);
    // 00:05:00 again in the same countdown does not warn again.
    p->timer_blink_state = false;
    QCOMPARE(tick(p, 300).colour, RED);
    QCOMPARE(f.boxes().shown.size(), 1u);
}

void TestExamTimer::time_up_submits_without_a_question() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    p->timer_blink_state = false;  // the phase it has after an odd second
    QString shown_while_open;
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown&) {
        shown_while_open =
            p->timer_label->text() + " " + colour_of(p->timer_label, QPalette::WindowText);
    };
    p->remaining = 0;
    p->update_timer();

    QCOMPARE(titles(f.boxes()), QStringList{"Time's up"});
    QCOMPARE(f.boxes().last().text,
             QStringLiteral("Time is up! Your exam will be submitted automatically."));
    QCOMPARE(shown_while_open, QStringLiteral("00:00:00 ") + RED);
    QCOMPARE(p->_submissions_recorded, 1);
    QVERIFY(p->_exam_submitted);
    QVERIFY(!p->remaining);
    QVERIFY(!p->timer_id);
}

void TestExamTimer::stops_by_itself_when_its_label_is_gone() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    p->remaining = 600;
    p->show_review_answers();  // ten minutes left, then the review screen

    // The label is detached at once, before it is deleted: the next tick ends the countdown.
    QMetaObject::invokeMethod(p->timer_id, "timeout");
    QVERIFY(!p->remaining);
    QVERIFY(!p->timer_id);
    settle();
    QVERIFY(!p->timer_label);
    p->update_timer();
    p->remaining = 0;
    p->update_timer();  // even at zero: no time-up, no submission
    QVERIFY(f.boxes().shown.empty());
    QCOMPARE(p->_submissions_recorded, 0);
}

void TestExamTimer::every_showing_starts_a_fresh_countdown() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("REAL EXAM"), 5, QStringLiteral("real"));
    p->show_exam_window();
    QCOMPARE(p->timer_label->text(), QStringLiteral("00:45:00"));
    tick(p, 300);
    QVERIFY(p->time_warning_shown);
    QPointer<QTimer> old_tick = p->timer_id;

    QTest::mouseClick(find_button(p, QStringLiteral("Next Page")), Qt::LeftButton);
    f.boxes().answers = {true};  // review
    QTest::mouseClick(find_button(p, QStringLiteral("Submit")), Qt::LeftButton);
    QTest::mouseClick(find_button(p, QStringLiteral("Return to Exam")), Qt::LeftButton);
    QCOMPARE(p->timer_label->text(), QStringLiteral("00:45:00"));
    QCOMPARE(colour_of(p->timer_label, QPalette::WindowText), YELLOW);
    QVERIFY(!p->time_warning_shown);
    QCOMPARE(p->question_number_label->text(), QStringLiteral("Question 2 of 5"));
    settle();
    QVERIFY(old_tick.isNull());  // only one countdown

    // The warning is armed again.
    tick(p, 300);
    QCOMPARE(f.boxes().shown.size(), 3u);
    QCOMPARE(f.boxes().last().title, QStringLiteral("Time Warning"));
}

QTEST_MAIN(TestExamTimer)
#include "test_exam_timer.moc"
