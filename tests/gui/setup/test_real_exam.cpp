// The REAL EXAM selection window: modality, filters, refusals and the 70-question assembly.

#include "portal/real_exam_dialog.h"
#include "setup_bank.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/window_input.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <map>
#include <set>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Opens the REAL EXAM selection over a logged-in portal, works it with clicks and keys sent
// through its window, and checks the refusals and the exam that is built. open_dialog() comes
// first in nearly every test; tick(), select_profession() and press_start() then act as the
// student would. Results are read from the portal's sitting and from the boxes, recorded by the
// fixture or opened for real. The bank's sizes matter: Computer Knowledge (10) and ICT Profession
// (30) just meet their quotas, while Psychometrics (9) and Legal Profession (29) each miss by one.
const std::vector<std::pair<QString, int>> BANK = {
    {QStringLiteral("Code of Conduct"), 12},       {QStringLiteral("Computer Knowledge"), 10},
    {QStringLiteral("Financial Regulations"), 15}, {QStringLiteral("Leadership"), 40},
    {QStringLiteral("Psychometrics"), 9},          {QStringLiteral("Public Service Rules"), 25},
    {QStringLiteral("ICT Profession"), 30},        {QStringLiteral("Legal Profession"), 29},
    {QStringLiteral("Nursing Profession"), 80},
};

// With real_boxes false the fixture records message boxes in fx.boxes(); with true, real ones open
// and something must close them. dialog is a plain pointer filled by open_dialog(). After the
// dialog closes, ask the portal's _real_exam_dialog, which becomes null, and do not use this one.
struct Open {
    explicit Open(bool real_boxes = false) : fx({}, false, real_boxes) {}
    PortalFixture fx;
    RealExamDialog* dialog = nullptr;
};

// Watches for the application's own modal box, notes where it opened and closes it with a
// real click on its OK button, through the box's own window.
class BoxWatcher : public QObject {
    Q_OBJECT
  public:
    // Doubles as the mark that a box has been handled: while it is empty the watcher is still
    // waiting.
    QString title;
    // Both are QPointers, so they become null instead of dangling if the window they point to is
    // destroyed before the test compares them.
    QPointer<QWidget> parent;
    QPointer<QWindow> transient_parent;
    bool visible = false;

    // Create the watcher before the click that opens the box. The box holds up the test in its own
    // event loop, where this timer still fires, and the test reads the results as soon as the
    // click returns.
    BoxWatcher() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // One watcher handles one box. Once a title is noted, later ticks do nothing, so a
            // second box needs a new watcher.
            if (!box || !title.isEmpty())
                return;
            // Everything is noted before the click, because the box may be gone after it.
            title = box->windowTitle();
            parent = box->parentWidget();
            // A widget has no window handle until its native window exists, hence the check for
            // null.
            transient_parent =
                box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            visible = box->isVisible();
            click_through_window(box->button(QMessageBox::Ok));
        });
        timer_.start();
        // A box that a click could not close must not hang the test.
        QTimer::singleShot(10000, this, [] {
            // The watcher is the context of this delayed call, so the call is dropped when the
            // watcher is destroyed and cannot close a later test's box. done() ends the box
            // without any input.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::Ok);
        });
    }

  private:
    QTimer timer_;
};

// Logs in and presses "Open REAL EXAM Selection".
void open_dialog(Open& o) {
    // The bank must be in place before the login, and the login brings up the subject selection
    // that holds the button.
    install_bank(o.fx.portal(), BANK);
    log_in(o.fx.portal(), QStringLiteral("Ada"));
    click_through_window(find_button(o.fx.portal(), QStringLiteral("Open REAL EXAM Selection")));
    // Null if the click opened no dialog. Nothing is checked here, so that is left to the tests.
    o.dialog = qobject_cast<RealExamDialog*>(o.fx.portal()->_real_exam_dialog.data());
}

// Finds boxes that a filter has hidden as well, and returns null for a name that is not a General
// subject.
QCheckBox* box_of(RealExamDialog* dialog, const QString& name) {
    for (const auto& record : dialog->general_records()) {
        if (record.name == name)
            return record.box;
    }
    return nullptr;
}

// Clicks each named check box once, ticking it or taking its tick away.
void tick(RealExamDialog* dialog, const QStringList& names) {
    for (const QString& name : names) {
        QCheckBox* box = box_of(dialog, name);
        // In a helper, a failed check marks the test as failed but returns only from the helper;
        // the calling test carries on with its next line.
        QVERIFY2(box && box->isVisible(), qPrintable(name));
        const bool before = box->isChecked();
        // Aims at the tick mark near the left edge. The middle of a wide check box can lie to the
        // right of its label, where a click has no effect.
        click_through_window(box, QPoint(8, box->height() / 2));
        // Compared with the state before the click, so the same helper serves for ticking and for
        // unticking.
        QVERIFY2(box->isChecked() != before, qPrintable(name));
    }
}

void select_profession(RealExamDialog* dialog, const QString& name) {
    QListWidget* list = dialog->prof_list();
    // The name must match exactly one item in the list as it is now filtered; otherwise the helper
    // stops before front() is used.
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    // The item is scrolled into view first, because visualItemRect() gives its place in the
    // viewport and a click outside the visible part would miss it.
    list->scrollToItem(found.front());
    click_through_window(list->viewport(), list->visualItemRect(found.front()).center());
    QVERIFY(found.front()->isSelected());
}

void press_start(RealExamDialog* dialog) {
    click_through_window(dialog->start_button());
}

// The visible check boxes from top to bottom.
QStringList visible_column(RealExamDialog* dialog) {
    QStringList names;
    QVBoxLayout* column = dialog->general_column();
    for (int i = 0; i < column->count(); ++i) {
        // Follows the layout's order, which is the order on screen and can differ from the order
        // of creation. Spacers have no widget, so the cast gives null and they are skipped.
        auto* box = qobject_cast<QCheckBox*>(column->itemAt(i)->widget());
        // isHidden() asks about the box itself; isVisible() would also be false whenever a parent
        // is not shown.
        if (box && !box->isHidden())
            names << box->text();
    }
    return names;
}

}  // namespace

// Each test opens a portal of its own. A slot with a companion ending in _data runs once for each
// of its rows.
class TestRealExam : public QObject {
    Q_OBJECT
  private slots:
    void missing_subjects_open_no_dialog();
    void dialog_is_modal_full_screen_and_lists_subjects();
    void escape_leaves_full_screen_only();
    void cancel_and_window_close_release_the_hold_data();
    void cancel_and_window_close_release_the_hold();
    void hidden_ticks_still_count();
    void general_filter_brings_boxes_back_at_the_bottom();
    void profession_filter_drops_the_selection();
    void short_subject_gives_insufficient_questions_data();
    void short_subject_gives_insufficient_questions();
    void quota_of_ten_and_thirty();
    void boxes_open_above_the_window_in_view_data();
    void boxes_open_above_the_window_in_view();
};

void TestRealExam::missing_subjects_open_no_dialog() {
    // Tries each half alone: first only a General subject, then only a Profession. With 50
    // questions in each, a shortage cannot be the reason for the refusal.
    for (const bool general_only : {true, false}) {
        PortalFixture fx;
        install_bank(
            fx.portal(),
            {{general_only ? QStringLiteral("Leadership") : QStringLiteral("ICT Profession"), 50}});
        // Called directly, so no login or button is needed for the check.
        fx.portal()->load_real_exam();
        settle();
        QCOMPARE(fx.boxes().shown.size(), std::size_t(1));
        QCOMPARE(fx.boxes().last().kind, QStringLiteral("error"));
        QCOMPARE(fx.boxes().last().title, QStringLiteral("Missing Subjects"));
        QCOMPARE(fx.boxes().last().text, QStringLiteral("General or Professional subjects are "
                                                        "not available in the question bank."));
        // The refusal comes before a dialog is created, so nothing is left that could block the
        // portal.
        QVERIFY(!fx.portal()->_real_exam_dialog);
        QVERIFY(!QApplication::activeModalWidget());
    }
}

void TestRealExam::dialog_is_modal_full_screen_and_lists_subjects() {
    Open o;
    open_dialog(o);
    QVERIFY(o.dialog);
    QVERIFY(o.dialog->isVisible());
    QCOMPARE(o.dialog->windowTitle(), QStringLiteral("REAL EXAM \u2013 Subject Selection"));
    QVERIFY(o.dialog->isFullScreen());
    QCOMPARE(o.dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(o.dialog));
    // The six General subjects in alphabetical order. The Profession subjects appear only in the
    // list on the other side.
    QCOMPARE(visible_column(o.dialog),
             (QStringList{"Code of Conduct", "Computer Knowledge", "Financial Regulations",
                          "Leadership", "Psychometrics", "Public Service Rules"}));
    for (const auto& record : o.dialog->general_records())
        QVERIFY(!record.ticked());
    QCOMPARE(o.dialog->prof_list()->count(), 3);
    QCOMPARE(o.dialog->prof_list()->item(0)->text(), QStringLiteral("ICT Profession"));
    QCOMPARE(o.dialog->prof_list()->selectionMode(), QAbstractItemView::SingleSelection);
    // The body keeps 10 px all round: 10 px under the description's own 10, and 10 px over
    // the button row's own 10.
    auto* description = o.dialog->findChild<QLabel*>(QStringLiteral("real_exam_description"));
    auto* left = o.dialog->findChild<QFrame*>(QStringLiteral("real_exam_general_column"));
    QVERIFY(description && left);
    QCOMPARE(left->geometry().left(), 10);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below it. Without it the gap of 20 would read as 21.
    QCOMPARE(left->geometry().top() - (description->geometry().bottom() + 1), 20);
    QCOMPARE(o.dialog->start_button()->geometry().top() - (left->geometry().bottom() + 1), 20);
    // Selecting another Profession replaces the selection.
    select_profession(o.dialog, QStringLiteral("ICT Profession"));
    select_profession(o.dialog, QStringLiteral("Nursing Profession"));
    QCOMPARE(o.dialog->prof_list()->selectedItems().size(), 1);
    // The portal underneath takes no input while the dialog is open.
    click_through_window(find_button(o.fx.portal(), QStringLiteral("Start Simulation Exam")));
    // The General subjects hold 111 questions, enough for the 100 of a simulation. Had the click
    // reached the button, questions would be loaded here.
    QVERIFY(o.fx.portal()->sitting().questions.empty());
    QVERIFY(o.fx.boxes().shown.empty());
}

// A QDialog normally closes on Escape. Here the key only ends full screen, and the dialog stays
// open and modal.
void TestRealExam::escape_leaves_full_screen_only() {
    Open o;
    open_dialog(o);
    key_through_window(o.dialog, Qt::Key_Escape);
    QVERIFY(o.fx.portal()->_real_exam_dialog);
    QVERIFY(o.dialog->isVisible());
    QVERIFY(!o.dialog->isFullScreen());
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(o.dialog));
    // As a normal window it still shows its whole body, down to the buttons.
    QPushButton* start = o.dialog->start_button();
    // isVisible() is also true for a button that is clipped away completely, so the visible region
    // is checked as well.
    QVERIFY(start->isVisible() && !start->visibleRegion().isEmpty());
    // The button's far corner is mapped into the dialog's coordinates and must lie inside the
    // dialog.
    QVERIFY(o.dialog->rect().contains(start->mapTo(o.dialog, start->rect().bottomRight())));
    // Loose lower bounds, so that the window does not shrink to almost nothing when it leaves full
    // screen.
    QVERIFY(o.dialog->width() > 300 && o.dialog->height() > 200);
}

void TestRealExam::cancel_and_window_close_release_the_hold_data() {
    QTest::addColumn<bool>("by_cancel");
    QTest::newRow("Cancel") << true;
    QTest::newRow("window close button") << false;
}

void TestRealExam::cancel_and_window_close_release_the_hold() {
    QFETCH(bool, by_cancel);
    Open o;
    open_dialog(o);
    // Begins a selection, so that closing is tried with something chosen. It must still raise no
    // box and load no questions.
    tick(o.dialog, {"Code of Conduct"});
    if (by_cancel)
        click_through_window(find_button(o.dialog, QStringLiteral("Cancel")));
    else
        o.dialog->close();  // what the window manager's close button does
    settle();
    QVERIFY(!o.fx.portal()->_real_exam_dialog);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(o.fx.boxes().shown.empty());
    QVERIFY(o.fx.portal()->sitting().questions.empty());
    // The portal takes input again.
    click_through_window(find_button(o.fx.portal(), QStringLiteral("Start Simulation Exam")));
    // With 111 General questions available the simulation can start, so this mode shows that the
    // click got through to the portal.
    QCOMPARE(o.fx.portal()->sitting().current_mode, QStringLiteral("simulation"));
}

void TestRealExam::hidden_ticks_still_count() {
    Open o;
    open_dialog(o);
    // Chosen first, so the number of General subjects is the only reason left for a refusal.
    select_profession(o.dialog, QStringLiteral("ICT Profession"));
    auto* count = o.dialog->findChild<QLabel*>(QStringLiteral("real_exam_general_count"));
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("0 of 4 selected"));
    tick(o.dialog, {"Code of Conduct", "Computer Knowledge", "Financial Regulations", "Leadership",
                    "Public Service Rules"});
    QCOMPARE(count->text(), QStringLiteral("5 of 4 selected"));  // a fifth tick is seen
    // Only four ticked boxes stay visible: "Code of Conduct" is hidden but still ticked.
    click_through_window(o.dialog->general_search());
    // The search text is trimmed and matched anywhere in the name, ignoring case. Only "Code of
    // Conduct" and "Psychometrics" have no "l", so four ticked boxes remain in view, and counting
    // just those would wrongly accept the selection.
    type_through_window(o.dialog->general_search(), QStringLiteral("  L  "));
    QCOMPARE(visible_column(o.dialog), (QStringList{"Computer Knowledge", "Financial Regulations",
                                                    "Leadership", "Public Service Rules"}));
    QVERIFY(box_of(o.dialog, "Code of Conduct")->isChecked());
    QCOMPARE(count->text(), QStringLiteral("5 of 4 selected"));
    press_start(o.dialog);
    QCOMPARE(o.fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(o.fx.boxes().last().kind, QStringLiteral("warning"));
    QCOMPARE(o.fx.boxes().last().title, QStringLiteral("Selection Required"));
    QCOMPARE(o.fx.boxes().last().text,
             QStringLiteral("Please tick EXACTLY four (4) General Subjects for the REAL EXAM."));
    // The dialog stays as it was.
    QVERIFY(o.dialog->isVisible());
    // The field keeps the text as typed; only the matching trims it.
    QCOMPARE(o.dialog->general_search()->text(), QStringLiteral("  L  "));
    QCOMPARE(o.dialog->prof_list()->selectedItems().size(), 1);

    // Three ticks are refused the same way.
    o.dialog->general_search()->clear();
    // Clearing the filter first is needed, because tick() insists on a visible box. Five ticks
    // less two leaves three.
    tick(o.dialog, {"Code of Conduct", "Computer Knowledge"});  // untick both
    press_start(o.dialog);
    // The boxes add up over the test, so the second refusal makes two.
    QCOMPARE(o.fx.boxes().shown.size(), std::size_t(2));
    QCOMPARE(o.fx.boxes().last().title, QStringLiteral("Selection Required"));
    QVERIFY(o.fx.portal()->sitting().questions.empty());
}

void TestRealExam::general_filter_brings_boxes_back_at_the_bottom() {
    Open o;
    open_dialog(o);
    tick(o.dialog, {"Computer Knowledge"});
    click_through_window(o.dialog->general_search());
    type_through_window(o.dialog->general_search(), QStringLiteral("p"));  // live, no button
    QCOMPARE(visible_column(o.dialog), (QStringList{"Computer Knowledge", "Leadership",
                                                    "Psychometrics", "Public Service Rules"}));
    o.dialog->general_search()->clear();
    // Boxes that stayed in view keep their places. Those that were hidden come back below them, in
    // their own original order, and not in alphabetical position.
    QCOMPARE(visible_column(o.dialog),
             (QStringList{"Computer Knowledge", "Leadership", "Psychometrics",
                          "Public Service Rules", "Code of Conduct", "Financial Regulations"}));
    QVERIFY(box_of(o.dialog, "Computer Knowledge")->isChecked());
}

void TestRealExam::profession_filter_drops_the_selection() {
    Open o;
    open_dialog(o);
    // Exactly four ticks, so only the missing Profession can be refused.
    tick(o.dialog,
         {"Code of Conduct", "Computer Knowledge", "Financial Regulations", "Leadership"});
    select_profession(o.dialog, QStringLiteral("Nursing Profession"));
    click_through_window(o.dialog->prof_search());
    type_through_window(o.dialog->prof_search(), QStringLiteral("NURS"));
    QCOMPARE(o.dialog->prof_list()->count(), 1);
    QCOMPARE(o.dialog->prof_list()->item(0)->text(), QStringLiteral("Nursing Profession"));
    // The selection is dropped even though the selected subject itself matches the filter and is
    // still listed. It has to be selected again before starting.
    QVERIFY(o.dialog->prof_list()->selectedItems().isEmpty());
    press_start(o.dialog);
    QCOMPARE(o.fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(o.fx.boxes().last().title, QStringLiteral("Selection Required"));
    QCOMPARE(o.fx.boxes().last().text,
             QStringLiteral("Please select ONE (1) Professional Subject for the REAL EXAM."));
    o.dialog->prof_search()->clear();
    QCOMPARE(o.dialog->prof_list()->count(), 3);
}

// Each row has a single subject that is one question short: Psychometrics with 9 of 10, or Legal
// Profession with 29 of 30. The chosen subjects together hold 166 and 116 questions, so a check of
// the total against 70 would not catch either.
void TestRealExam::short_subject_gives_insufficient_questions_data() {
    QTest::addColumn<QStringList>("general");
    QTest::addColumn<QString>("profession");
    QTest::newRow("general subject of 9")
        << QStringList{"Code of Conduct", "Leadership", "Psychometrics", "Public Service Rules"}
        << "Nursing Profession";
    QTest::newRow("profession of 29") << QStringList{"Code of Conduct", "Computer Knowledge",
                                                     "Leadership", "Public Service Rules"}
                                      << "Legal Profession";
}

void TestRealExam::short_subject_gives_insufficient_questions() {
    QFETCH(QStringList, general);
    QFETCH(QString, profession);
    Open o;
    open_dialog(o);
    tick(o.dialog, general);
    select_profession(o.dialog, profession);
    press_start(o.dialog);
    QCOMPARE(o.fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(o.fx.boxes().last().kind, QStringLiteral("error"));
    QCOMPARE(o.fx.boxes().last().title, QStringLiteral("Insufficient Questions"));
    QCOMPARE(o.fx.boxes().last().text,
             QStringLiteral("Unable to build 70 questions from the selected subjects.\nPlease "
                            "confirm the subjects have enough questions."));
    // After this refusal the dialog stays open for another choice, and the sitting has neither
    // questions nor a subject.
    QVERIFY(o.dialog->isVisible());
    QVERIFY(o.fx.portal()->sitting().questions.empty());
    QVERIFY(!o.fx.portal()->sitting().current_subject);
}

void TestRealExam::quota_of_ten_and_thirty() {
    Open o;
    open_dialog(o);
    QUELVO_PRO* p = o.fx.portal();
    const QStringList general = {"Code of Conduct", "Computer Knowledge", "Leadership",
                                 "Public Service Rules"};
    // Ticked in another order than the list's: the list order is what is kept.
    tick(o.dialog, {"Public Service Rules", "Code of Conduct", "Leadership", "Computer Knowledge"});
    select_profession(o.dialog, QStringLiteral("ICT Profession"));
    // A leftover position, so that the check for 0 below proves that starting the exam resets it.
    p->sitting().current_question_index = 5;
    press_start(o.dialog);

    QVERIFY(o.fx.boxes().shown.empty());
    // A successful start closes the dialog and releases the portal; a refusal leaves it open.
    QVERIFY(!p->_real_exam_dialog);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(p->sitting().real_exam_general_subjects, general);
    QCOMPARE(p->sitting().real_exam_profession_subject, QStringLiteral("ICT Profession"));
    const QString key = QStringLiteral("REAL EXAM");
    QCOMPARE(p->sitting().current_subject, std::optional<QString>(key));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("real"));
    QCOMPARE(p->sitting().current_question_index, 0);
    QCOMPARE(p->sitting().current_attempt_number, 1);
    // Four General subjects of 10 and a Profession of 30 make 70, each with an empty answer.
    QCOMPARE(p->sitting().answers.at(key), std::vector<QString>(70));

    const QuestionList& exam = p->sitting().questions.at(key);
    QCOMPARE(exam.size(), std::size_t(70));
    std::map<QString, int> per_subject;
    std::set<QString> texts;
    int first_profession = -1;
    for (std::size_t i = 0; i < exam.size(); ++i) {
        // Takes the part before " question ", so a text such as "Leadership question 7" gives
        // "Leadership".
        const QString subject = exam[i].question.text().section(QStringLiteral(" question "), 0, 0);
        // Each copy names the subject it was drawn from (the per-question records keep it).
        QCOMPARE(exam[i].source_subject, std::optional<QString>(subject));
        ++per_subject[subject];
        texts.insert(exam[i].question);
        // -1 means that no Profession question has been met yet, so only the first position is
        // kept.
        if (subject == QStringLiteral("ICT Profession") && first_profession < 0)
            first_profession = int(i);
    }
    QCOMPARE(texts.size(), std::size_t(70));  // without replacement
    // Four General subjects and one Profession; a question from any other subject would make a
    // sixth entry.
    QCOMPARE(per_subject.size(), std::size_t(5));
    for (const QString& subject : general)
        QCOMPARE(per_subject[subject], 10);
    QCOMPARE(per_subject[QStringLiteral("ICT Profession")], 30);
    // Unmixed, the 40 General questions would fill positions 0 to 39 and the first Profession
    // question would be at 40.
    QVERIFY(first_profession < 40);  // mixed, not General first then Profession
    QVERIFY(p->cycle_start_indices.empty());

    // The exam window takes real input once the dialog is gone: a click on an option, "Next
    // Page" and an arrow key, each through the window system.
    QVERIFY(p->_exam_screen->option_rbs.at(1));
    click_through_window(p->_exam_screen->option_rbs.at(1).data());
    QCOMPARE(p->sitting().answers.at(key).at(0), QStringLiteral("B"));
    click_through_window(find_button(p, QStringLiteral("Next Page")));
    // "Next Page" and then the right arrow key each move on by one question.
    QCOMPARE(p->sitting().current_question_index, 1);
    key_through_window(p, Qt::Key_Right);
    QCOMPARE(p->sitting().current_question_index, 2);
}

// Covers both window states with both refusals, since each box has to find the dialog as its
// parent in either state.
void TestRealExam::boxes_open_above_the_window_in_view_data() {
    QTest::addColumn<bool>("full_screen");
    QTest::addColumn<bool>("insufficient");
    QTest::newRow("full screen, Selection Required") << true << false;
    QTest::newRow("windowed, Selection Required") << false << false;
    QTest::newRow("full screen, Insufficient Questions") << true << true;
    QTest::newRow("windowed, Insufficient Questions") << false << true;
}

// The real boxes: each opens on the REAL EXAM dialog the student is looking at, not on the
// main window underneath it, and takes a real click; the dialog takes input again after it.
void TestRealExam::boxes_open_above_the_window_in_view() {
    QFETCH(bool, full_screen);
    QFETCH(bool, insufficient);
    // Real boxes are needed here, because a recorded one has no parent or window to check.
    Open o(true);
    open_dialog(o);
    QVERIFY(o.dialog);
    if (!full_screen) {
        key_through_window(o.dialog, Qt::Key_Escape);
        QVERIFY(!o.dialog->isFullScreen());
    }
    // Psychometrics has only 9 questions, so this complete selection ends in "Insufficient
    // Questions". With nothing chosen, the start is refused with "Selection Required" instead.
    if (insufficient) {
        tick(o.dialog, {"Code of Conduct", "Leadership", "Psychometrics", "Public Service Rules"});
        select_profession(o.dialog, QStringLiteral("Nursing Profession"));
    }
    {
        // The inner block ends this watcher, and its timer with it, before the dialog is used
        // again.
        BoxWatcher watcher;
        click_through_window(o.dialog->start_button());
        QCOMPARE(watcher.title, insufficient ? QStringLiteral("Insufficient Questions")
                                             : QStringLiteral("Selection Required"));
        QVERIFY(watcher.visible);
        QCOMPARE(watcher.parent.data(), static_cast<QWidget*>(o.dialog));
        // The transient parent is what tells the window system which window the box belongs above,
        // so it is checked as well as the widget parent.
        QCOMPARE(watcher.transient_parent.data(), o.dialog->windowHandle());
    }
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(o.dialog));
    // Showing and closing the box must not change the dialog between full screen and windowed.
    QCOMPARE(o.dialog->isFullScreen(), full_screen);
    QCheckBox* box = box_of(o.dialog, QStringLiteral("Computer Knowledge"));
    click_through_window(box, QPoint(8, box->height() / 2));
    // This subject is not among those ticked above, so in every row a single click must tick it.
    QVERIFY(box->isChecked());

    // Without a modal window, a box opens on the main window: the login's "Input Required".
    o.dialog->close();
    settle();
    o.fx.portal()->show_login_page();
    settle();
    // A new watcher, since each one handles a single box.
    BoxWatcher watcher;
    // No name has been typed on the new login page, so the click raises the "Input Required"
    // warning.
    click_through_window(find_button(o.fx.portal(), QStringLiteral("Start Exam")));
    QCOMPARE(watcher.title, QStringLiteral("Input Required"));
    QCOMPARE(watcher.parent.data(), static_cast<QWidget*>(o.fx.window()));
}

// BoxWatcher and the test class both use Q_OBJECT in this source file, so the moc include below
// has to follow them.
QTEST_MAIN(TestRealExam)
#include "test_real_exam.moc"
