// A student who cannot see the screen takes an exam with Orca, the screen reader of Linux
// desktops, running for real (its speech goes to a null sound device): what it says is read
// from its debug log. The splash reads its instructions as it opens and is passed by keys; on
// the subject selection the drop-down's list is read and a Tab speaks the control it reaches;
// in the exam the question's number and text are spoken when it opens and on the key N, a
// letter key speaks the option chosen, T the time left (a second T too); the results speak the
// score; My Progress its name and the control it opens at.
#include "orca_session.h"
#include "portal/subject_selection_screen.h"
#include "screens/splash_screen.h"
#include "tests/support/portal_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

OrcaSession* orca = nullptr;

QString accessible_name(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

}  // namespace

// Fails the test with what Orca said instead when it does not say all of `parts` in time.
#define QVERIFY_SPOKEN(...)                                                                    \
    do {                                                                                       \
        const QStringList parts{__VA_ARGS__};                                                  \
        QVERIFY2(orca->wait_for_speech(parts),                                                 \
                 qPrintable(QStringLiteral("Orca did not say \"%1\"; it said:\n%2")            \
                                .arg(parts.join(QStringLiteral("\" + \"")), orca->spoken()))); \
    } while (false)

class TestOrcaSpeech : public QObject {
    Q_OBJECT
  private slots:
    void a_student_hears_the_exam_through();
};

void TestOrcaSpeech::a_student_hears_the_exam_through() {
    PortalFixture f(
        {{QStringLiteral("Leadership.json"), 3}, {QStringLiteral("Nursing Profession.json"), 3}});

    // The splash reads its instructions as it opens; Space ticks the agreement, Tab goes on to
    // "Proceed" and Return presses it.
    bool agreed = false;
    auto* splash = new SplashScreen(
        f.window(), [&agreed] { agreed = true; }, std::make_shared<ScriptedMessageBoxes>());
    QVERIFY(QTest::qWaitForWindowActive(splash));
    QVERIFY_SPOKEN(QStringLiteral("Instructions & Introduction"), QStringLiteral("dialog"),
                   QStringLiteral("Ensure a calm environment before starting."));
    auto* agree = splash->findChild<QCheckBox*>(QStringLiteral("agree_checkbox"));
    QVERIFY(agree);
    agree->setFocus(Qt::OtherFocusReason);
    QVERIFY_SPOKEN(QStringLiteral("I have read and agree"), QStringLiteral("check box"));
    QVERIFY(orca->press(QStringLiteral("space")));
    QTRY_VERIFY(agree->isChecked());
    QVERIFY(orca->press(QStringLiteral("Tab")));
    QVERIFY_SPOKEN(QStringLiteral("Proceed"), QStringLiteral("push button"));
    QVERIFY(orca->press(QStringLiteral("Return")));
    QTRY_VERIFY(agreed);

    f.boxes().answers = {false, true, true};  // no review; final confirmation; "Submit Exam"
    QUELVO_PRO* p = f.portal();
    p->student_name = QStringLiteral("Ada");
    f.window()->show();
    f.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window()));

    // The subject selection opens at its first drop-down; Tab speaks the next control.
    orca->mark();
    p->show_subject_selection();
    QVERIFY_SPOKEN(QStringLiteral("combo box"));
    // The drop-down's list speaks too: its popup is a window of its own.
    orca->mark();
    QVERIFY(orca->press(QStringLiteral("alt+Down")));
    QTRY_VERIFY(p->subject_selection_screen()->general_combobox->view()->isVisible());
    QVERIFY_SPOKEN(QStringLiteral("List with"));
    QVERIFY(orca->press(QStringLiteral("Down")));
    QVERIFY_SPOKEN(p->subject_selection_screen()->general_combobox->itemText(1));
    QVERIFY(orca->press(QStringLiteral("Escape")));
    QTRY_VERIFY(!p->subject_selection_screen()->general_combobox->view()->isVisible());

    QWidget* before = f.window()->focusWidget();
    QCOMPARE(before, static_cast<QWidget*>(p->subject_selection_screen()->general_combobox.data()));
    // Keys go through the X server, and reach the application once the screen reader has
    // seen them: each key's effect is waited for.
    QVERIFY(orca->press(QStringLiteral("Tab")));
    QTRY_VERIFY(f.window()->focusWidget() != before);
    QWidget* reached = f.window()->focusWidget();
    QVERIFY(reached);
    QVERIFY(!accessible_name(reached).isEmpty());
    QVERIFY_SPOKEN(accessible_name(reached));

    // The subject chosen (by the mouse, as it were), the exam started by Return on its button.
    QComboBox* subjects = p->subject_selection_screen()->general_combobox;
    QVERIFY(subjects);
    subjects->setCurrentIndex(subjects->findText(QStringLiteral("Leadership")));
    auto* start = find<QPushButton>(p, QStringLiteral("start_general_button"));
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    QVERIFY_SPOKEN(QStringLiteral("Start General Subject"));
    orca->mark();
    QVERIFY(orca->press(QStringLiteral("Return")));
    QTRY_VERIFY(p->_exam_screen && p->_exam_screen->question_text_label);

    // The exam opens at the first question, read out; N reads the next one.
    const QuestionList& list = p->sitting().questions[QStringLiteral("Leadership")];
    QVERIFY(list.size() >= 2);
    const QString of = QStringLiteral(" of %1").arg(list.size());
    QVERIFY_SPOKEN(QStringLiteral("Question 1") + of, list[0].question);
    orca->mark();
    QVERIFY(orca->press(QStringLiteral("n")));
    QVERIFY_SPOKEN(QStringLiteral("Question 2") + of, list[1].question);

    // A letter key: the option chosen is spoken, and that it is selected.
    orca->mark();
    QVERIFY(orca->press(QStringLiteral("b")));
    QTRY_COMPARE(p->sitting().answers[QStringLiteral("Leadership")][1], QStringLiteral("B"));
    QVERIFY_SPOKEN(QStringLiteral("B. ") + list[1].options[1]);
    QVERIFY_SPOKEN(QStringLiteral("selected"));

    // T: the time left, once.
    orca->mark();
    QVERIFY(orca->press(QStringLiteral("t")));
    QVERIFY_SPOKEN(QStringLiteral("Time left:"), QStringLiteral("minutes"));
    // Again, where the clock has the focus already: read again.
    f.steady_ms += 61000;
    QVERIFY(orca->press(QStringLiteral("t")));
    QVERIFY_SPOKEN(QStringLiteral("Time left: 58 minutes, 59 seconds"));

    // S and the three questions (answered by the script): the results speak the score.
    orca->mark();
    QVERIFY(orca->press(QStringLiteral("s")));
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(p, QStringLiteral("results_title")), 15000);
    const double score = list[1].correct == QLatin1String("B") ? 100.0 / list.size() : 0.0;
    QVERIFY_SPOKEN(QStringLiteral("Exam Results for Ada"),
                   QStringLiteral("Score (%): ") + QString::number(score, 'f', 2));

    // My Progress opens at its first choice, with the screen's name.
    orca->mark();
    p->show_my_progress();
    QVERIFY_SPOKEN(QStringLiteral("My Progress panel"));
    QVERIFY_SPOKEN(QStringLiteral("Show:"), QStringLiteral("combo box"));
}

int main(int argc, char** argv) {
    auto session = std::make_unique<OrcaSession>(1366, 768);
    if (!session->failure().isEmpty()) {
        // Only when a part of the screen reader's stack cannot start at all.
        std::printf("[SKIP] no screen reader here: %s\n", qPrintable(session->failure()));
        return 77;
    }
    orca = session.get();
    int result = 0;
    {
        QApplication app(argc, argv);
        TestOrcaSpeech test;
        result = QTest::qExec(&test, argc, argv);
    }
    session.reset();
    return result;
}

#include "test_orca_speech.moc"
