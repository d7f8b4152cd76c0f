// What a screen reader is given. On every screen the nearest ancestor of every focusable
// control that is a window to a screen reader (AT-SPI "frame" or "dialog") is its own
// top-level window, which carries the window's title; each screen opens with the focus on its
// first meaningful control; the exam moves the focus (and names) so that a reader speaks every
// question, every choice and, on request, the time.
#include "screen_tour.h"
#include "setup_bank.h"
#include "tests/gui/exam/exam_helpers.h"
#include "tests/support/table_access.h"
#include "tests/support/window_input.h"
#include "widgets/cell_table.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Roles that AT-SPI reports as a frame, a dialog or a window.
bool is_window_role(QAccessible::Role role) {
    return role == QAccessible::Window || role == QAccessible::Dialog ||
           role == QAccessible::Border;
}

QString describe(QWidget* control) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName());
}

void show_active(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

}  // namespace

class TestScreenReader : public QObject {
    Q_OBJECT
  private slots:
    void every_control_sits_in_its_window_data();
    void every_control_sits_in_its_window();
    void screens_open_at_their_first_control_data();
    void screens_open_at_their_first_control();
    void the_exam_is_read_as_it_moves();
    void the_results_are_a_table_read_row_by_row();
    void the_study_verdict_is_read_with_the_focus();
};

void TestScreenReader::every_control_sits_in_its_window_data() {
    add_every_screen_rows();
}

void TestScreenReader::every_control_sits_in_its_window() {
    QFETCH(int, index);
    PortalFixture f;
    QWidget* top = build_screen_at(f, index);
    QVERIFY(top);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(top);
    QVERIFY(window);
    QVERIFY2(window->role() == QAccessible::Window || window->role() == QAccessible::Dialog,
             qPrintable(QString::number(window->role(), 16)));
    QCOMPARE(window->text(QAccessible::Name), top->windowTitle());

    QStringList faults;
    const auto controls = focusable_controls(top);
    QVERIFY(!controls.empty());
    for (QWidget* control : controls) {
        QAccessibleInterface* around = QAccessible::queryAccessibleInterface(control)->parent();
        while (around && !is_window_role(around->role()))
            around = around->parent();
        if (!around || around->object() != top)
            faults << describe(control) + QStringLiteral(" is in ") +
                          (around && around->object()
                               ? describe(qobject_cast<QWidget*>(around->object()))
                               : QStringLiteral("no window"));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestScreenReader::screens_open_at_their_first_control_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("control");
    // The name of the part of the window around the control, which a reader speaks with the
    // control when the focus comes into it ("" where the window's title names the screen).
    QTest::addColumn<QString>("announced");
    QTest::newRow("login") << QStringLiteral("login") << QStringLiteral("name_entry") << QString();
    QTest::newRow("subject selection")
        << QStringLiteral("subject selection") << QStringLiteral("general_combobox")
        << QStringLiteral("Subject Selection");
    QTest::newRow("exam window") << QStringLiteral("exam window")
                                 << QStringLiteral("question_text_label") << QStringLiteral("Exam");
    QTest::newRow("results") << QStringLiteral("results") << QStringLiteral("results_title")
                             << QString();
    QTest::newRow("My Progress") << QStringLiteral("My Progress")
                                 << QStringLiteral("my_progress_exam_combobox")
                                 << QStringLiteral("My Progress");
    QTest::newRow("My Progress, no exams yet")
        << QStringLiteral("My Progress, no exams yet") << QStringLiteral("my_progress_empty")
        << QStringLiteral("My Progress");
}

void TestScreenReader::screens_open_at_their_first_control() {
    QFETCH(QString, screen);
    QFETCH(QString, control);
    QFETCH(QString, announced);
    PortalFixture f;
    install_bank(f.portal(), tour_bank());
    show_active(f.window());
    QWidget* top = build_screen(f, screen);
    QVERIFY(top);
    settle();
    QVERIFY(top->focusWidget());
    QCOMPARE(top->focusWidget()->objectName(), control);
    if (!announced.isEmpty()) {
        QStringList around;
        QAccessibleInterface* part = QAccessible::queryAccessibleInterface(top->focusWidget());
        for (part = part->parent(); part && part->object() != top; part = part->parent())
            around << part->text(QAccessible::Name);
        QVERIFY2(around.contains(announced), qPrintable(around.join(QStringLiteral(" | "))));
    }
    if (screen == QLatin1String("results")) {
        // The title names the score.
        const QString said = top->focusWidget()->accessibleName();
        QVERIFY2(said.contains(QStringLiteral("Score (%): ")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("Correct: ")), qPrintable(said));
    }
}

void TestScreenReader::the_exam_is_read_as_it_moves() {
    PortalFixture f;
    set_exam(f.portal(), QStringLiteral("Leadership"), 3);
    show_active(f.window());
    QUELVO_PRO* p = f.portal();
    p->show_exam_window();
    settle();
    QLabel* question = p->_exam_screen->question_text_label;
    QCOMPARE(QApplication::focusWidget(), question);
    QCOMPARE(question->accessibleName(), QStringLiteral("Question 1 of 3. Question text 1?"));
    QCOMPARE(p->_exam_screen->nav_buttons[0]->accessibleDescription(),
             QStringLiteral("unanswered, current"));
    QCOMPARE(p->_exam_screen->nav_buttons[1]->accessibleDescription(),
             QStringLiteral("unanswered"));
    QCOMPARE(p->_exam_screen->nav_buttons[0]->text(), QStringLiteral("1"));

    // A letter key chooses and takes the focus along; the button says so.
    key_through_window(f.window(), Qt::Key_D);
    QVERIFY(p->_exam_screen->option_rbs[3]->hasFocus());
    QCOMPARE(p->_exam_screen->nav_buttons[0]->accessibleDescription(),
             QStringLiteral("answered, current"));

    // Tab from the question walks all four options, the chosen one among them.
    for (int round = 0; round < 2; ++round) {
        question->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 4; ++i) {
            key_through_window(f.window(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), p->_exam_screen->option_rbs[i].data());
        }
        // A click in between must not take the other options' Tab stops away either.
        click_through_window(p->_exam_screen->option_rbs[1]);
        click_through_window(p->_exam_screen->option_rbs[3]);
    }

    // N: the next question, its text focused and named; the buttons say where things stand.
    key_through_window(f.window(), Qt::Key_N);
    QCOMPARE(QApplication::focusWidget(), question);
    QCOMPARE(question->accessibleName(), QStringLiteral("Question 2 of 3. Question text 2?"));
    QCOMPARE(p->_exam_screen->nav_buttons[0]->accessibleDescription(), QStringLiteral("answered"));
    QCOMPARE(p->_exam_screen->nav_buttons[1]->accessibleDescription(),
             QStringLiteral("unanswered, current"));

    // T: the clock takes the focus with the time in words, which stay while the digits tick.
    key_through_window(f.window(), Qt::Key_T);
    QCOMPARE(QApplication::focusWidget(), p->_exam_screen->timer_label.data());
    QCOMPARE(p->_exam_screen->timer_label->accessibleName(),
             QStringLiteral("Time left: 1 hour, 0 minutes, 0 seconds"));
    const QString shown = p->_exam_screen->timer_label->text();
    pass_time(f, p, 61000);
    QVERIFY(p->_exam_screen->timer_label->text() != shown);
    QCOMPARE(p->_exam_screen->timer_label->accessibleName(),
             QStringLiteral("Time left: 1 hour, 0 minutes, 0 seconds"));
    key_through_window(f.window(), Qt::Key_T);
    QCOMPARE(p->_exam_screen->timer_label->accessibleName(),
             QStringLiteral("Time left: 58 minutes, 59 seconds"));
    QCOMPARE(p->_exam_screen->timer_label->toolTip(), QStringLiteral("Key T: time left"));
}

void TestScreenReader::the_results_are_a_table_read_row_by_row() {
    PortalFixture f;
    set_exam(f.portal(), QStringLiteral("Leadership"), 12);
    f.window()->resize(900, 420);  // the table does not fit: its area scrolls
    show_active(f.window());
    f.portal()->show_results({12, 5, 3, 2, 25});
    settle();
    auto* table = f.portal()->findChild<CellTable*>(QStringLiteral("results_table"));
    QVERIFY(table);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(table);
    QCOMPARE(reader->role(), QAccessible::Table);
    QCOMPARE(reader->tableInterface()->rowCount(), 10);
    QCOMPARE(reader->tableInterface()->columnCount(), 2);
    // Each value is read with its label as the row's heading.
    QCOMPARE(spoken_cell(table, 6, 1), QStringLiteral("Value | Score (%): | 25.00"));
    QCOMPARE(spoken_cell(table, 4, 0), QStringLiteral("Result | Correct: | Correct: "));

    // Tab from the title enters the table; Down and Right walk it, the area following.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("results_title"));
    key_through_window(f.window(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table);
    QCOMPARE(focused_cell_text(table), QStringLiteral("Name of Candidate: "));
    key_through_window(f.window(), Qt::Key_Right);
    QCOMPARE(focused_cell_text(table), QStringLiteral("Ada"));
    auto* canvas = f.portal()->findChild<QScrollArea*>(QStringLiteral("results_canvas"));
    QTRY_VERIFY(canvas->verticalScrollBar()->maximum() > 0);
    for (int i = 0; i < 9; ++i)
        key_through_window(f.window(), Qt::Key_Down);
    QVERIFY(focused_cell_text(table).startsWith(QStringLiteral("Are you happy")));
    const QRect last = table->visualRect(table->currentIndex());
    const QPoint bottom = table->viewport()->mapTo(canvas->viewport(), last.bottomLeft());
    QVERIFY2(bottom.y() <= canvas->viewport()->height(), qPrintable(QString::number(bottom.y())));
    QVERIFY(canvas->verticalScrollBar()->value() > 0);
}

void TestScreenReader::the_study_verdict_is_read_with_the_focus() {
    PortalFixture f;
    QUELVO_PRO* p = f.portal();
    p->student_name = QStringLiteral("Ada");
    QuestionList set = exam_questions(2);
    set[0].explanation = QStringLiteral("The first rule says so.");
    show_active(f.window());
    p->_start_study_sitting(QStringLiteral("Leadership"), set);
    settle();
    auto* next = p->findChild<QPushButton*>(QStringLiteral("study_next_button"));
    QVERIFY(next);
    const auto said_with_focus = [] {
        QWidget* focus = QApplication::focusWidget();
        QAccessibleInterface* reader =
            focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
        return reader ? reader->text(QAccessible::Name) + QStringLiteral(" | ") +
                            reader->text(QAccessible::Description)
                      : QStringLiteral("<no focus>");
    };
    // Question 1 (answer A) answered B by its letter key, checked by Enter.
    key_through_window(f.window(), Qt::Key_B);
    key_through_window(f.window(), Qt::Key_Return);
    settle();
    QCOMPARE(said_with_focus(), QStringLiteral("Next | ✗ Wrong: the answer is A, not B. "
                                               "Explanation: The first rule says so."));
    // Question 2 (answer B), no explanation: the verdict alone; nothing before the check.
    key_through_window(f.window(), Qt::Key_Return);
    settle();
    QCOMPARE(p->sitting().current_question_index, 1);
    QCOMPARE(next->accessibleDescription(), QString());
    key_through_window(f.window(), Qt::Key_B);
    click_through_window(p->findChild<QPushButton*>(QStringLiteral("study_check_button")));
    settle();
    QCOMPARE(said_with_focus(), QStringLiteral("Next | ✓ Right: B is the answer."));
}

QTEST_MAIN(TestScreenReader)
#include "test_screen_reader.moc"
