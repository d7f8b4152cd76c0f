// An answer counts however the option becomes chosen: a click, Space on the focused option,
// the accessibility "Toggle" action of an assistive tool, or the option's letter key. Each
// change is recorded exactly once, and the counter, the numbered buttons and the stored
// answers agree with what the screen shows.
#include "exam_helpers.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

using Choose = std::function<void(QUELVO_PRO*, int)>;

void by_click(QUELVO_PRO* p, int option) {
    click_in_window(p->_exam_screen->option_rbs[static_cast<std::size_t>(option)]);
}

// Keys reach the widget that has the focus, so the option is focused before Space is sent. Focus
// alone must not choose it: the first record is expected from the key press.
void by_space(QUELVO_PRO* p, int option) {
    QRadioButton* radio = p->_exam_screen->option_rbs[static_cast<std::size_t>(option)];
    radio->setFocus(Qt::TabFocusReason);
    key_in_window(radio, Qt::Key_Space);
}

// No mouse or key event is sent here. The option is changed through its accessible interface, so a
// handler bound only to clicks or keys would miss it and the record count would stay at 0.
void by_assistive_tool(QUELVO_PRO* p, int option) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(
        p->_exam_screen->option_rbs[static_cast<std::size_t>(option)]);
    // A failed QVERIFY leaves only this helper, not the test that called it, but it still marks
    // the test as failed.
    QVERIFY(face);
    QAccessibleActionInterface* actions = face->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

// Qt's letter key codes follow one another, so option 2 gives Qt::Key_C. The key goes to the
// window as a whole, with no option focused first.
void by_letter_key(QUELVO_PRO* p, int option) {
    key_in_window(p, static_cast<Qt::Key>(Qt::Key_A + option));
}

void by_lower_case_letter(QUELVO_PRO* p, int option) {
    // The same key with Caps Lock off and on: Qt reports the letter key either way.
    key_in_window(p, static_cast<Qt::Key>(Qt::Key_A + option), Qt::ShiftModifier);
}

// The colour is sampled from the drawn button, not read from its palette, so it is what the
// student sees. The index is zero-based: 0 is button 1.
QString nav_fill(QUELVO_PRO* p, int i) {
    return fill_of(p->_exam_screen->nav_buttons[static_cast<std::size_t>(i)]);
}

}  // namespace

// Lets a std::function travel through the test table as a QVariant. It has to stand at global
// scope and before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(Choose)

class TestAnswerCapture : public QObject {
    Q_OBJECT
  private slots:
    void each_way_records_once_data();
    void each_way_records_once();
    void loading_a_question_records_nothing();
    void keys_pass_a_focused_button_and_wait_for_boxes();
};

// Each row runs the whole test body again with its own PortalFixture, so no answer or checked
// option carries over from one way of choosing to the next.
void TestAnswerCapture::each_way_records_once_data() {
    QTest::addColumn<Choose>("choose");
    QTest::newRow("mouse") << Choose(by_click);
    QTest::newRow("Space") << Choose(by_space);
    QTest::newRow("accessibility Toggle") << Choose(by_assistive_tool);
    QTest::newRow("letter key") << Choose(by_letter_key);
    QTest::newRow("letter key with Shift") << Choose(by_lower_case_letter);
}

void TestAnswerCapture::each_way_records_once() {
    QFETCH(Choose, choose);
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    settle();
    // The spy is attached after the window is built, so it counts just the changes made by the
    // choices below.
    QSignalSpy recorded(&p->sitting(), &Sitting::answer_recorded);

    choose(p, 1);  // B on question 1
    QCOMPARE(recorded.size(), 1);
    // The signal carries the zero-based question index and the letter, so option 1 on the first
    // question arrives as 0 and "B".
    QCOMPARE(recorded.last(), (QList<QVariant>{0, QStringLiteral("B")}));
    QCOMPARE(p->sitting().answers["Leadership"][0], QStringLiteral("B"));
    QVERIFY(p->_exam_screen->option_rbs[1]->isChecked());
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 1 / 5"));

    // The same option again changes nothing and records nothing.
    choose(p, 1);
    // Choosing a checked option again must be harmless for each way of input, the Toggle action
    // and Space included: neither a second record nor an unchecked option.
    QCOMPARE(recorded.size(), 1);
    QVERIFY(p->_exam_screen->option_rbs[1]->isChecked());

    // Another option: one more record, the counter unchanged.
    choose(p, 2);
    QCOMPARE(recorded.size(), 2);
    QCOMPARE(recorded.last(), (QList<QVariant>{0, QStringLiteral("C")}));
    QCOMPARE(p->sitting().answers["Leadership"][0], QStringLiteral("C"));
    QVERIFY(p->_exam_screen->option_rbs[2]->isChecked() &&
            !p->_exam_screen->option_rbs[1]->isChecked());
    // The counter counts answered questions, not changes: B and then C on question 1 is still 1 of
    // 5.
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 1 / 5"));

    // Moving on stores the same answer again without a new record; button 1 turns green.
    click_in_window(find_button(p, QStringLiteral("Next Page")));
    QCOMPARE(recorded.size(), 2);
    QCOMPARE(nav_fill(p, 0), QStringLiteral("#008000"));
    // Question 2 has been reached but has no answer, so its button stays blue.
    QCOMPARE(nav_fill(p, 1), QStringLiteral("#0000ff"));

    // The review agrees with the screen, and so does the score.
    f.boxes().answers = {true};
    // The scripted Yes is in place before this click because the box opens and is answered while
    // the click is handled.
    click_in_window(find_button(p, QStringLiteral("Submit")));
    settle();
    auto* counts = find<QLabel>(p, QStringLiteral("review_counts"));
    QVERIFY(counts);
    QCOMPARE(counts->text(),
             QStringLiteral("Total Questions: 5   |   Answered: 1   |   Unanswered: 4"));
}

void TestAnswerCapture::loading_a_question_records_nothing() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 3);
    // Answers are put in before the window is shown, as if given earlier: D, none, A. The screen
    // then has to load them without taking them for new choices.
    p->sitting().answers["Leadership"] = {QStringLiteral("D"), QString(), QStringLiteral("A")};
    p->show_exam_window();
    settle();
    QSignalSpy recorded(&p->sitting(), &Sitting::answer_recorded);
    click_in_window(find_button(p, QStringLiteral("Next Page")));
    click_in_window(find_button(p, QStringLiteral("Next Page")));
    // Two steps lead from index 0 to index 2, whose stored "A" is option 0. The blank question in
    // between must not keep D checked or store anything.
    QVERIFY(p->_exam_screen->option_rbs[0]->isChecked());
    click_in_window(p->_exam_screen->nav_buttons[0]);
    QVERIFY(p->_exam_screen->option_rbs[3]->isChecked());
    // Checking a radio button from code also changes its state, so a recorder that listens to
    // state changes alone would report the loaded answers here.
    QCOMPARE(recorded.size(), 0);
    QCOMPARE(p->sitting().answers["Leadership"],
             (std::vector<QString>{QStringLiteral("D"), QString(), QStringLiteral("A")}));
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 2 / 3"));
}

void TestAnswerCapture::keys_pass_a_focused_button_and_wait_for_boxes() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 3);
    p->show_exam_window();
    settle();
    QPushButton* submit = find_button(p, QStringLiteral("Submit"));
    // A focused button sees a key press first. The letter must still get through to the exam and
    // answer the question.
    submit->setFocus(Qt::TabFocusReason);
    key_in_window(p, Qt::Key_D);
    QCOMPARE(p->sitting().answers["Leadership"][0], QStringLiteral("D"));
    QPushButton* previous = find_button(p, QStringLiteral("Previous Page"));
    previous->setFocus(Qt::TabFocusReason);
    key_in_window(p, Qt::Key_N);
    // N moves forward from index 0 to 1 even though Previous Page has the focus, so the key
    // decides and not the focused button.
    QCOMPARE(p->sitting().current_question_index, 1);
    QVERIFY(f.boxes().shown.empty());

    // While a question is open the keys do nothing.
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown&) {
        // These keys are sent from inside the open box. B would answer question 2, N would move to
        // index 2 and S would start another submission.
        key_in_window(p, Qt::Key_B);
        key_in_window(p, Qt::Key_N);
        key_in_window(p, Qt::Key_S);
    };
    // No to the review and No to the final confirmation, so the submission is dropped and the
    // sitting can be checked as it was.
    f.boxes().answers = {false, false};
    key_in_window(p, Qt::Key_S);
    // Exactly two titles also show that the S pressed inside each box opened no further one.
    QCOMPARE(titles(f.boxes()), (QStringList{"Review Answers", "Final Confirmation"}));
    QCOMPARE(p->sitting().answers["Leadership"][1], QString());
    QCOMPARE(p->sitting().current_question_index, 1);

    // Tooltips name the keys.
    QVERIFY(p->_exam_screen->option_rbs[2]->toolTip().contains(QLatin1String("Key C")));
    QVERIFY(submit->toolTip().contains(QLatin1String("Key S")));
    QVERIFY(previous->toolTip().contains(QLatin1String("Key P")));
    QVERIFY(
        find_button(p, QStringLiteral("Next Page"))->toolTip().contains(QLatin1String("Key N")));
}

QTEST_MAIN(TestAnswerCapture)
#include "test_answer_capture.moc"
