// The road from "Submit" to the submission: each question's Yes and No, the review table with
// its keys and wheel, and the rule that each exam is recorded once, also when the time runs out
// while a question of the road is open.
#include "exam_helpers.h"
#include "portal/review_screen.h"
#include "tests/support/table_access.h"
#include "widgets/cell_table.h"
#include "widgets/flat_button.h"

#include <QScrollBar>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString REVIEW_Q = QStringLiteral(
    "Ada, do you want to review your answers before final "
    "submission?");
const QString FINAL_Q = QStringLiteral("Ada, are you sure you want to submit your exam now?");
const QString SUBMIT_Q = QStringLiteral(
    "Are you sure you want to submit your exam? You will "
    "not be able to change your answers after this.");

CellTable* canvas(QUELVO_PRO* p) {
    return find<CellTable>(p, QStringLiteral("review_table"));
}

QString cell_text(QUELVO_PRO* p, int question, int column) {
    return canvas(p)->model()->index(question, column).data().toString();
}

// Background of each of the seven cells of a row as painted: the GO button as it paints
// itself, the other cells as the table draws them (the row must be in view).
QStringList row_backgrounds(QUELVO_PRO* p, int question) {
    CellTable* table = canvas(p);
    const QImage shot = table->viewport()->grab().toImage();
    QStringList list;
    for (int c = 0; c < 7; ++c) {
        const QModelIndex index = table->model()->index(question, c);
        if (auto* go = qobject_cast<FlatButton*>(table->indexWidget(index)))
            list << go->background().name();
        else
            list << QColor(shot.pixel(table->visualRect(index).topLeft() + QPoint(3, 3))).name();
    }
    list.removeDuplicates();
    return list;
}

}  // namespace

class TestReviewRoad : public QObject {
    Q_OBJECT
  private slots:
    void road_from_the_exam_window_data();
    void road_from_the_exam_window();
    void road_from_the_review_screen_data();
    void road_from_the_review_screen();
    void review_table_contents();
    void review_keys_selection_and_wheel();
    void go_and_return_keep_the_answers();
    void time_up_under_an_open_question_records_once_data();
    void time_up_under_an_open_question_records_once();
    void late_yes_after_submission_does_nothing();
};

void TestReviewRoad::road_from_the_exam_window_data() {
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("recorded");
    QTest::newRow("No, No") << QList<bool>{false, false}
                            << QStringList{"Review Answers", "Final Confirmation"} << 0;
    QTest::newRow("No, Yes, No") << QList<bool>{false, true, false}
                                 << QStringList{"Review Answers", "Final Confirmation",
                                                "Submit Exam"}
                                 << 0;
    QTest::newRow("No, Yes, Yes") << QList<bool>{false, true, true}
                                  << QStringList{"Review Answers", "Final Confirmation",
                                                 "Submit Exam"}
                                  << 1;
}

void TestReviewRoad::road_from_the_exam_window() {
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, asked);
    QFETCH(int, recorded);
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 4);
    p->show_exam_window();
    QTest::mouseClick(p->_exam_screen->option_rbs[2], Qt::LeftButton);
    QPointer<QLabel> label = p->_exam_screen->timer_label;
    f.boxes().answers.assign(answers.begin(), answers.end());

    QTest::mouseClick(find_button(p, QStringLiteral("Submit")), Qt::LeftButton);
    QCOMPARE(titles(f.boxes()), asked);
    QCOMPARE(f.boxes().shown[0].text, REVIEW_Q);
    QCOMPARE(f.boxes().shown[1].text, FINAL_Q);
    if (asked.size() > 2)
        QCOMPARE(f.boxes().shown[2].text, SUBMIT_Q);
    QCOMPARE(p->_submissions_recorded, recorded);
    QCOMPARE(p->_exam_submitted, recorded == 1);
    QCOMPARE(p->sitting().answers["Leadership"][0], QStringLiteral("C"));
    QVERIFY(!canvas(p));
    if (recorded == 0) {
        // The exam window and its running countdown are unchanged.
        QCOMPARE(p->_exam_screen->timer_label, label);
        QVERIFY(p->timer_id && p->timer_id->isActive());
    } else {
        QVERIFY(!p->timer_id);
    }
}

void TestReviewRoad::road_from_the_review_screen_data() {
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("recorded");
    QTest::newRow("No") << QList<bool>{false} << 0;
    QTest::newRow("Yes, No") << QList<bool>{true, false} << 0;
    QTest::newRow("Yes, Yes") << QList<bool>{true, true} << 1;
}

void TestReviewRoad::road_from_the_review_screen() {
    QFETCH(QList<bool>, answers);
    QFETCH(int, recorded);
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 4);
    p->show_exam_window();
    f.boxes().answers = {true};
    QTest::mouseClick(find_button(p, QStringLiteral("Submit")), Qt::LeftButton);
    QVERIFY(canvas(p));
    f.boxes().clear();
    f.boxes().answers.assign(answers.begin(), answers.end());
    QTest::mouseClick(find_button(p, QStringLiteral("Confirm Final Submit")), Qt::LeftButton);
    QCOMPARE(f.boxes().shown.size(), static_cast<std::size_t>(answers.size()));
    QCOMPARE(f.boxes().shown[0].title, QStringLiteral("Final Confirmation"));
    QCOMPARE(p->_submissions_recorded, recorded);
    // No keeps the review screen; a submission replaces it with the results.
    QCOMPARE(canvas(p) != nullptr, recorded == 0);
}

void TestReviewRoad::review_table_contents() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 100);
    auto& list = p->sitting().answers["Leadership"];
    for (int i = 0; i < 60; ++i)
        list[static_cast<std::size_t>(i)] = QStringLiteral("A");
    list[1] = QStringLiteral("C");
    p->sitting().questions["Leadership"][3].options[1].clear();
    p->show_review_answers();

    QCOMPARE(find<QLabel>(p, "review_title")->text(),
             QStringLiteral("Review Answers – Ada (Leadership)"));
    QCOMPARE(find<QLabel>(p, "review_counts")->text(),
             QStringLiteral("Total Questions: 100   |   Answered: 60   |   Unanswered: 40"));
    QCOMPARE(canvas(p)->model()->rowCount(), 100);
    QCOMPARE(table_texts(canvas(p))[0],
             QStringList({"Q No.", "Selected Option", "Other Option 1", "Other Option 2",
                          "Other Option 3", "Go to Question", "Status"}));
    // Answered "C": C selected, then A, B, D.
    QCOMPARE((QStringList{cell_text(p, 1, 0), cell_text(p, 1, 1), cell_text(p, 1, 2),
                          cell_text(p, 1, 3), cell_text(p, 1, 4), cell_text(p, 1, 6)}),
             (QStringList{"2", "C. 2 c", "A. 2 a", "B. 2 b", "D. 2 d", "Answered"}));
    const QAbstractItemModel* model = canvas(p)->model();
    QCOMPARE(model->index(1, 6).data(Qt::ForegroundRole).value<QColor>().name(),
             QStringLiteral("#2e7d32"));
    QVERIFY(model->index(1, 6).data(Qt::FontRole).value<QFont>().bold());
    // Answer "A" with an empty option B: an empty first other option.
    QCOMPARE(cell_text(p, 3, 2), QString());
    QCOMPARE(cell_text(p, 3, 3), QStringLiteral("C. 4 c"));
    // Unanswered: "Not answered", then A, B, C; D is not shown.
    QCOMPARE((QStringList{cell_text(p, 70, 1), cell_text(p, 70, 2), cell_text(p, 70, 3),
                          cell_text(p, 70, 4), cell_text(p, 70, 6)}),
             (QStringList{"Not answered", "A. 71 a", "B. 71 b", "C. 71 c", "Unanswered"}));
    QCOMPARE(model->index(70, 6).data(Qt::ForegroundRole).value<QColor>().name(),
             QStringLiteral("#c62828"));
    // Row colours alternate; the first row is highlighted, GO button included.
    settle();
    QCOMPARE(*p->_review_screen->review_selected_row_index, 0);
    QCOMPARE(row_backgrounds(p, 0), QStringList{"#fff59d"});
    QCOMPARE(row_backgrounds(p, 1), QStringList{"#e8f5e9"});
    QCOMPARE(row_backgrounds(p, 2), QStringList{"#ffffff"});
    // Each GO reads "GO" and tells a screen reader which question it opens; every cell has
    // its column's heading and its question's number.
    QCOMPARE(p->_review_screen->review_row_buttons[5]->text(), QStringLiteral("GO"));
    QCOMPARE(p->_review_screen->review_row_buttons[6]->accessibleName(),
             QStringLiteral("Go to question 7"));
    QCOMPARE(spoken_cell(canvas(p), 6, 5), QStringLiteral("Go to Question | 7 | Go to question 7"));
    QCOMPARE(spoken_cell(canvas(p), 1, 6), QStringLiteral("Status | 2 | Answered"));
    QCOMPARE(QAccessible::queryAccessibleInterface(canvas(p))->tableInterface()->rowCount(), 100);
}

void TestReviewRoad::review_keys_selection_and_wheel() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 100);
    p->show_review_answers();
    settle();
    QWidget* w = f.window();
    w->show();  // keys come to a shown window that is the active one
    QVERIFY(QTest::qWaitForWindowActive(w));
    QScrollBar* v = canvas(p)->verticalScrollBar();
    QVERIFY(v->maximum() > 0);

    // Up on the first row keeps the selection; with the table focused the view still scrolls.
    v->setValue(3 * v->singleStep());
    QCOMPARE(w->focusWidget(), canvas(p));  // the table takes the focus when built
    QTest::keyClick(w, Qt::Key_Up);
    QCOMPARE(*p->_review_screen->review_selected_row_index, 0);
    QCOMPARE(v->value(), 2 * v->singleStep());

    // Down moves the selection, from a GO button too; the table takes the focus and a screen
    // reader hears the row it comes to.
    QTest::keyClick(w, Qt::Key_Down);
    p->_review_screen->review_row_buttons[1]->setFocus();  // it makes its row the current one
    QTest::keyClick(p->_review_screen->review_row_buttons[1], Qt::Key_Down);
    QCOMPARE(*p->_review_screen->review_selected_row_index, 2);
    QCOMPARE(w->focusWidget(), canvas(p));
    QCOMPARE(focused_cell_text(canvas(p)), QStringLiteral("3"));
    // The selected row comes to the top of the view, in yellow; the rows above it lose it.
    QCOMPARE(canvas(p)->rowViewportPosition(2), 0);
    settle();
    QCOMPARE(row_backgrounds(p, 2), QStringList{"#fff59d"});
    v->setValue(0);
    settle();
    QCOMPARE(row_backgrounds(p, 0), QStringList{"#ffffff"});
    QCOMPARE(row_backgrounds(p, 1), QStringList{"#e8f5e9"});

    // Down on the last row keeps the selection.
    for (int i = 0; i < 120; ++i)
        QTest::keyClick(w, Qt::Key_Down);
    QCOMPARE(*p->_review_screen->review_selected_row_index, 99);
    QCOMPARE(v->value(), v->maximum());

    // The wheel: one notch away scrolls one unit up; a part notch scrolls nothing.
    v->setValue(10 * v->singleStep());
    QWidget* viewport = canvas(p)->viewport();
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    wheel(120, Qt::NoModifier);
    QCOMPARE(v->value(), 9 * v->singleStep());
    wheel(-240, Qt::NoModifier);
    QCOMPARE(v->value(), 11 * v->singleStep());
    wheel(60, Qt::NoModifier);
    QCOMPARE(v->value(), 11 * v->singleStep());
    QScrollBar* h = canvas(p)->horizontalScrollBar();
    f.window()->showNormal();
    f.window()->resize(420, 500);  // narrower than the table: it scrolls sideways
    settle();
    h->setValue(3 * h->singleStep());
    wheel(120, Qt::ShiftModifier);
    QCOMPARE(h->value(), 2 * h->singleStep());
    // Right goes from cell to cell along the selected row.
    canvas(p)->setFocus();
    const int column = canvas(p)->currentIndex().column();
    QTest::keyClick(canvas(p), Qt::Key_Right);
    QCOMPARE(canvas(p)->currentIndex().column(), column + 1);
    QCOMPARE(*p->_review_screen->review_selected_row_index, 99);

    // A click on the background frame itself gives the table the focus; a click on the title
    // leaves the focus where it is.
    auto* frame = find<QFrame>(p, "review_frame");
    auto* counts = find<QLabel>(p, "review_counts");
    p->_review_screen->review_row_buttons[0]->setFocus();
    QTest::mouseClick(find<QLabel>(p, "review_title"), Qt::LeftButton);
    QCOMPARE(w->focusWidget(), p->_review_screen->review_row_buttons[0].data());
    const QPoint gap(counts->x() + 5, counts->geometry().bottom() + 5);
    QVERIFY(!frame->childAt(gap));
    QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, gap);
    QCOMPARE(w->focusWidget(), canvas(p));
    // The GO button that had the focus selected its own row.
    QCOMPARE(*p->_review_screen->review_selected_row_index, 0);

    // Return opens the selected question.
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_Return);
    QVERIFY(!canvas(p) || !p->isAncestorOf(canvas(p)));
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 3 of 100"));
    // The review screen's keys are gone with it: Up now moves in the exam window (once the
    // event loop has shown the new screen, as it has before a student's next key).
    settle();
    QTest::keyClick(w, Qt::Key_Up);
    QCOMPARE(p->sitting().current_question_index, 1);
}

void TestReviewRoad::go_and_return_keep_the_answers() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 50);
    p->show_exam_window();
    QTest::mouseClick(p->_exam_screen->nav_buttons[41], Qt::LeftButton);
    QTest::mouseClick(p->_exam_screen->option_rbs[3], Qt::LeftButton);
    QTest::mouseClick(p->_exam_screen->nav_buttons[9], Qt::LeftButton);
    set_time_left(f, p, 200);
    f.boxes().answers = {true};
    QTest::mouseClick(find_button(p, QStringLiteral("Submit")), Qt::LeftButton);

    QTest::mouseClick(p->_review_screen->review_row_buttons[41], Qt::LeftButton);
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 42 of 50"));
    QVERIFY(p->_exam_screen->option_rbs[3]->isChecked());
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:03:20"));

    f.boxes().answers = {true};
    QTest::mouseClick(p->_exam_screen->nav_buttons[9], Qt::LeftButton);
    QTest::mouseClick(find_button(p, QStringLiteral("Submit")), Qt::LeftButton);
    QTest::mouseClick(find_button(p, QStringLiteral("Return to Exam")), Qt::LeftButton);
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 10 of 50"));
    QCOMPARE(p->sitting().answers["Leadership"][41], QStringLiteral("D"));
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 1 / 50"));
    QCOMPARE(p->_submissions_recorded, 0);
}

void TestReviewRoad::time_up_under_an_open_question_records_once_data() {
    QTest::addColumn<QString>("open_question");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("Review Answers")
        << "Review Answers" << QList<bool>{true} << QStringList{"Review Answers", "Time's up"};
    QTest::newRow("Final Confirmation")
        << "Final Confirmation" << QList<bool>{false, true}
        << QStringList{"Review Answers", "Final Confirmation", "Time's up"};
    QTest::newRow("Submit Exam") << "Submit Exam" << QList<bool>{false, true, true}
                                 << QStringList{"Review Answers", "Final Confirmation",
                                                "Submit Exam", "Time's up"};
}

void TestReviewRoad::time_up_under_an_open_question_records_once() {
    QFETCH(QString, open_question);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, asked);
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 10);
    p->show_exam_window();
    QTest::mouseClick(p->_exam_screen->option_rbs[0],
                      Qt::LeftButton);  // question 1 answered "A", correct
    QPointer<QLabel> exam_screen = p->_exam_screen->timer_label;
    // The student would answer Yes to every question; the time runs out first.
    f.boxes().answers.assign(answers.begin(), answers.end());
    f.boxes().while_open = [&](const ScriptedMessageBoxes::Shown& shown) {
        if (shown.title != open_question)
            return;
        p->time_warning_shown = true;  // given earlier in the attempt
        set_time_left(f, p, 1);        // 00:00:01
        pass_time(f, p, 1000);         // 00:00:00, time's up
    };
    QTest::mouseClick(find_button(p, QStringLiteral("Submit")), Qt::LeftButton);

    QCOMPARE(titles(f.boxes()), asked);
    QCOMPARE(p->_submissions_recorded, 1);
    QCOMPARE(p->_get_attempt_info(QStringLiteral("Leadership")).attempts, 1);
    QCOMPARE(*p->_get_attempt_info(QStringLiteral("Leadership")).last, 10.0);  // 1 of 10
    QVERIFY(p->_exam_submitted);
    QVERIFY(!p->timer_id && !p->remaining);
    // The results replaced the exam window once; no screen of the finished exam was built
    // again: no review table, and the exam widgets are the ones of the first showing.
    QVERIFY(p->_active_results_canvas);
    QVERIFY(!canvas(p));
    QCOMPARE(p->_exam_screen->timer_label.data(), exam_screen.data());
}

void TestReviewRoad::late_yes_after_submission_does_nothing() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 10);
    p->show_exam_window();
    set_time_left(f, p, 0);
    QCOMPARE(p->_submissions_recorded, 1);
    f.boxes().clear();

    // Answers of Yes arriving after the automatic submission: nothing is recorded or rebuilt.
    f.boxes().answers = {true, true, true, true};
    p->confirm_submit();
    p->final_submit_confirmation();
    p->submit_exam();
    p->_submit_automatically();
    QCOMPARE(p->_submissions_recorded, 1);
    QCOMPARE(p->_get_attempt_info(QStringLiteral("Leadership")).attempts, 1);
    QVERIFY(!canvas(p));
    QVERIFY(!titles(f.boxes()).contains("Submit Exam"));
}

QTEST_MAIN(TestReviewRoad)
#include "test_review_road.moc"
