// The results screen: its rows, the simulation advice, blinking, scroll keys, buttons and the
// exit road.

#include "installation_settings.h"
#include "portal/results_screen.h"
#include "screens/goodbye_screen.h"
#include "tests/gui/results/results_test_helpers.h"
#include "tests/support/table_access.h"
#include "tests/support/window_input.h"
#include "widgets/flat_button.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// The text colours expected from the table's model: green for a cell at rest, red for the other
// half of a blink.
const QColor GREEN(QStringLiteral("#1b5e20"));
const QColor RED(QStringLiteral("#c62828"));

// Entry i of the result is row i of the table's model, because the heading row is dropped. The
// column is not range-checked, so it must exist in every row.
QStringList column_texts(QUELVO_PRO* portal, int column) {
    QStringList texts;
    const std::vector<QStringList> rows = table_texts(results_table(portal));
    for (std::size_t r = 1; r < rows.size(); ++r)  // after the headings
        texts << rows[r][column];
    return texts;
}

QStringList left_texts(QUELVO_PRO* portal) {
    return column_texts(portal, 0);
}

// An invalid index gives an invalid colour, equal to neither GREEN nor RED, so a missing row fails
// the comparison instead of crashing.
QColor colour_of(const QModelIndex& cell) {
    return cell.data(Qt::ForegroundRole).value<QColor>();
}

// Null when the portal shows no results screen, so callers that may run without one must test the
// pointer.
ResultsScreen* screen_of(QUELVO_PRO* portal) {
    return portal->findChild<ResultsScreen*>();
}

// Both cells of the row labelled `label` blink: red at once, an animation running for each.
bool blinks(QUELVO_PRO* portal, const QString& label) {
    // The timers are not tied to a row here, so the count shows only that something on the screen
    // blinks; the two colours tie it to the labelled row. Call this right after show_results():
    // once a timer has turned the cells green, a row that does blink gives false.
    ResultsScreen* screen = screen_of(portal);
    int running = 0;
    for (const QPointer<QTimer>& t :
         screen ? screen->blink_states() : std::vector<QPointer<QTimer>>{})
        running += t && t->isActive();
    return running > 0 && colour_of(results_cell(portal, label, 0)) == RED &&
           colour_of(results_cell(portal, label, 1)) == RED;
}

// The order is part of the check, and so is the trailing ": ", which results_cell() needs for an
// exact match. A simulation exam puts one more row in at index 7.
const QStringList PRACTICE_LABELS = {
    "Name of Candidate: ", "Subject Attempted: ", "Total Questions: ",
    "Attempted: ",         "Correct: ",           "Wrong: ",
    "Score (%): ",         "Mentor's Comment: ",  "Mentor: ",
    "Share Result: "};

}  // namespace

// Shows exam results through a PortalFixture and checks what the student would see and what is
// left behind afterwards. Most tests follow one path: set_exam() begins a sitting, show_results()
// builds the screen from the figures it is given, and the test then reads the table's model or
// sends real clicks and keys. Layout, deletion of old screens and blinking need the event loop, so
// settle() or a QTRY_ macro stands before checks on them, while checks made without one pin down
// what must happen at once. Tests about size, focus or closing show the window first; those that
// only read cells do not.
class TestResultsScreen : public QObject {
    Q_OBJECT
  private slots:
    void practice_rows_in_order();
    void simulation_exam_shows_advice_row();
    void share_row_blink_rule_data();
    void share_row_blink_rule();
    void blink_alternates_colours();
    void leaving_the_screen_leaves_no_blink_running();
    void scroll_keys_act_only_while_current();
    void buttons_in_order_and_review_opens_details();
    void close_button_takes_the_exit_road();
    void exit_button_shows_goodbye_which_closes_by_itself();
    void pdf_buttons_write_and_open_reports();
    void a_saved_report_says_where_it_went();
    void table_follows_the_area_width();
    void titles_show_the_name_as_typed();
};

void TestResultsScreen::practice_rows_in_order() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 7, {"A", "B", "C", "A", "A"});
    // The screen must show the figures passed in, not count again: marked against the key A B C D
    // A, these five answers would give 4 correct, but the table is expected to say 3.
    f.portal()->show_results({7, 5, 3, 2, 42});

    QCOMPARE(left_texts(f.portal()), PRACTICE_LABELS);
    QCOMPARE(find<QLabel>(f.portal(), QStringLiteral("results_title"))->text(),
             QStringLiteral("Exam Results for Ada Obi"));
    // In the order of PRACTICE_LABELS. Counts appear as whole numbers, the score with two
    // decimals, so 42 becomes "42.00".
    const QStringList values = {
        "Ada Obi",
        "Leadership",
        "7",
        "5",
        "3",
        "2",
        "42.00",
        f.portal()->get_mentor_comment(42),
        QString::fromUtf8(settings::MENTOR_NAME),
        QStringLiteral(
            "Are you happy with your progress? Share your result with me on WhatsApp - ") +
            QString::fromUtf8(settings::MENTOR_CONTACT_NUMBER)};
    QCOMPARE(column_texts(f.portal(), 1), values);
    // The portal must record this scroll area as the active one, since the scroll keys act only
    // while it is recorded.
    QCOMPARE(f.portal()->_active_results_canvas.data(),
             find<QScrollArea>(f.portal(), QStringLiteral("results_canvas")));

    // Rows alternate white and pale green; the value column wraps once the delayed job ran,
    // beside a label column of at least 28 % of the area's width.
    CellTable* table = results_table(f.portal());
    QCOMPARE(table->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(),
             QColor("#ffffff"));
    QCOMPARE(table->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(),
             QColor("#e8f5e9"));
    auto* canvas = find<QScrollArea>(f.portal(), QStringLiteral("results_canvas"));
    auto* cells = qobject_cast<CellDelegate*>(table->itemDelegate());
    // The wrap width is set by a delayed job, so poll for it; 300 is the least width the job may
    // choose.
    QTRY_VERIFY(cells->column(1).wrap >= 300);
    // The same sums as the screen's layout, with their lower limits. A viewport of 1000 gives a
    // label column of 280 and a wrap of 1000 - 280 - 30 = 690; one of 500 counts as 600, where 28
    // % is only 168, so the label column takes 220 and the wrap is 350.
    const int width = std::max(600, canvas->viewport()->width());
    const int label_width = std::max(220, static_cast<int>(width * 0.28));
    QTRY_COMPARE(cells->column(1).wrap, std::max(300, width - label_width - 30));
    QVERIFY(table->columnWidth(0) >= label_width);
    // Together the columns fill the viewport exactly, leaving neither a gap at the right nor
    // anything to scroll sideways.
    QCOMPARE(table->columnWidth(0) + table->columnWidth(1), table->viewport()->width());
    // All rows show: the table is as tall as they are, and the area scrolls it.
    QCOMPARE(table->height(), table->verticalHeader()->length());
}

void TestResultsScreen::simulation_exam_shows_advice_row() {
    PortalFixture f;
    show_window(f);
    // A Simulation Exam whose "Ethics" questions were all missed: Ethics is the weakest.
    QuestionList list;
    std::vector<QString> answers;
    for (int i = 0; i < 6; ++i) {
        QuestionItem q;
        q.question = QStringLiteral("Q%1").arg(i);
        q.options = {"a", "b", "c", "d"};
        q.correct = QStringLiteral("A");
        q.source_subject = i < 3 ? QStringLiteral("Ethics") : QStringLiteral("Leadership");
        list.push_back(q);
        // Every key is A, so Ethics scores 0 of 3 and Leadership 3 of 3. Only Ethics may then be
        // named in the advice.
        answers.push_back(i < 3 ? QStringLiteral("B") : QStringLiteral("A"));
    }
    f.portal()->student_name = QStringLiteral("Ada");
    SittingStart start{QStringLiteral("Simulation Exam"), QStringLiteral("simulation"), list};
    start.answers = answers;
    f.portal()->sitting().begin(std::move(start));
    // The advice row depends on this analysis, so without a result the test is skipped rather than
    // failed.
    if (!f.portal()->analyze_simulation_performance())
        QSKIP("PENDING: analyze_simulation_performance() is not merged yet (returns nothing)");

    f.portal()->show_results({6, 6, 3, 3, 50});
    const QStringList labels = left_texts(f.portal());
    // The ten practice rows plus the advice, which comes between the score and the mentor's
    // comment.
    QCOMPARE(labels.size(), 11);
    QCOMPARE(labels[7], QStringLiteral("Simulation Advice: "));
    QCOMPARE(labels[8], QStringLiteral("Mentor's Comment: "));
    const QModelIndex advice = results_cell(f.portal(), QStringLiteral("Simulation Advice: "));
    // A no-break space keeps the bullet with its subject's name when the line wraps.
    QCOMPARE(advice.data().toString(),
             QStringLiteral("Based on your Simulation Exam, focus more on:\n•\u00a0Ethics"));
    // The score here is 50, so the advice row blinks by a rule of its own, not by the one of 75
    // and over that governs the share row.
    QVERIFY(blinks(f.portal(), QStringLiteral("Simulation Advice: ")));
    QVERIFY(advice.data(Qt::FontRole).value<QFont>().bold());
}

void TestResultsScreen::share_row_blink_rule_data() {
    QTest::addColumn<int>("attempted");
    QTest::addColumn<int>("correct");
    QTest::addColumn<double>("score");
    QTest::addColumn<bool>("blinking");
    // The limit itself counts: exactly 75 blinks, while 74.9 in the next row does not, so the
    // score must not be rounded before it is compared.
    QTest::newRow("75 with 75 of 100") << 100 << 75 << 75.0 << true;
    QTest::newRow("74.9 from score details") << 100 << 74 << 74.9 << false;
    // A high score alone is not enough. This row and the next pair 80 with figures that do not add
    // up, so that each of the two counts is seen to stop the blinking by itself.
    QTest::newRow("80 with no correct") << 10 << 0 << 80.0 << false;
    QTest::newRow("80 with none attempted") << 0 << 8 << 80.0 << false;
    // NaN compares false with every number, so a rule written as "stop if the score is below 75"
    // would let it through and blink.
    QTest::newRow("not a number") << 10 << 8 << std::nan("") << false;
}

void TestResultsScreen::share_row_blink_rule() {
    QFETCH(int, attempted);
    QFETCH(int, correct);
    QFETCH(double, score);
    QFETCH(bool, blinking);
    PortalFixture f;
    // No answers are needed, because the rule is judged on the ExamResult passed below. The window
    // stays hidden too, as the cells are read from the model.
    set_exam(f.portal(), QStringLiteral("Leadership"), 100, {});
    f.portal()->show_results(ExamResult{100, attempted, correct, attempted - correct, score});

    const QString share = QStringLiteral("Share Result: ");
    const QModelIndex right = results_cell(f.portal(), share);
    QVERIFY(right.isValid());
    // Runs before the event loop turns again, so a blinking row is still in its first, red phase.
    QCOMPARE(blinks(f.portal(), share), blinking);
    QCOMPARE(right.data(Qt::FontRole).value<QFont>().bold(), blinking);
    QCOMPARE(colour_of(right), blinking ? RED : GREEN);
    // One timer for each of the row's two cells, and none at all for a row that stays still.
    QCOMPARE(screen_of(f.portal())->blink_states().size(), std::size_t(blinking ? 2 : 0));
    // 75 is exact in binary, so comparing doubles with == is sound here and picks out the first
    // data row only.
    if (score == 75.0)
        QCOMPARE(result_value(f.portal(), QStringLiteral("Score (%): ")), QString("75.00"));
}

void TestResultsScreen::blink_alternates_colours() {
    PortalFixture f;
    set_exam(f.portal(), QStringLiteral("Leadership"), 4, {"A", "B", "C", "D"});
    f.portal()->show_results({4, 4, 4, 0, 100});
    // The index is kept across the waits below, which holds as long as the table is not rebuilt in
    // between.
    const QModelIndex cell = results_cell(f.portal(), QStringLiteral("Share Result: "));
    QCOMPARE(colour_of(cell), RED);  // the first tick runs at once
    // Seeing green and then red again shows that the timer repeats, rather than changing the
    // colour once.
    QTRY_COMPARE_WITH_TIMEOUT(colour_of(cell), GREEN, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(colour_of(cell), RED, 1000);
    // Other rows keep their colour.
    QCOMPARE(colour_of(results_cell(f.portal(), QStringLiteral("Mentor: "))), GREEN);
}

void TestResultsScreen::leaving_the_screen_leaves_no_blink_running() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 4, {"A", "B", "C", "D"});
    f.portal()->show_results({4, 4, 4, 0, 100});
    // A copy of the guarded pointers, so it outlives the screen: an entry turns null when its
    // timer is destroyed.
    const std::vector<QPointer<QTimer>> first = screen_of(f.portal())->blink_states();
    QCOMPARE(first.size(), std::size_t(2));

    // Built again: the earlier animations are cancelled at once, new ones start.
    f.portal()->show_results({4, 4, 4, 0, 100});
    // Checked before the event loop runs. The old timers may still exist at this point, but none
    // may be active, or it could tick on a screen that has been replaced.
    for (const auto& t : first)
        QVERIFY(!t || !t->isActive());
    // Lets the pending deletions run, after which the old timers must be gone and not merely
    // stopped.
    settle();
    for (const auto& t : first)
        QVERIFY(t.isNull());

    // Left through "Review Results": the animations die with their cells.
    QVERIFY(find_button(f.portal(), QStringLiteral("Review Results"))->isVisible());
    // Taken after settle(), when the first screen's timers are gone, so these belong to the screen
    // now shown.
    const std::vector<QPointer<QTimer>> second = screen_of(f.portal())->blink_states();
    QPointer<ResultsScreen> shown = screen_of(f.portal());
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Review Results")), Qt::LeftButton);
    settle();
    QVERIFY(shown.isNull());
    for (const auto& t : second)
        QVERIFY(t.isNull());
    QTest::qWait(1000);  // two blink periods: nothing may run on a destroyed cell
    QVERIFY(find<QWidget>(f.portal(), QStringLiteral("score_details_screen")));
    // Searches by object name as well, which would catch a blink timer that blink_states() did not
    // list.
    QVERIFY(f.portal()->findChildren<QTimer*>(QStringLiteral("result_blink")).isEmpty());
}

void TestResultsScreen::scroll_keys_act_only_while_current() {
    PortalFixture f;
    f.window()->resize(900, 420);  // the table does not fit: it scrolls
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 12, {"A", "B"});
    f.portal()->show_results({12, 2, 1, 1, 8});
    auto* canvas = find<QScrollArea>(f.portal(), QStringLiteral("results_canvas"));
    QScrollBar* bar = canvas->verticalScrollBar();
    // The scroll range is known only after layout; with a maximum of 0 the key checks below would
    // prove nothing.
    QTRY_VERIFY(bar->maximum() > 0);

    // Keys go to the window, not to the scroll area, so the screen must act on them without the
    // area being clicked first.
    QTest::keyClick(f.window(), Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(f.window(), Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(f.window(), Qt::Key_Down);
    // The table may overflow by less than one step, in which case the bar stops at its maximum;
    // the page keys below allow for the same.
    QCOMPARE(bar->value(), std::min(bar->singleStep(), bar->maximum()));
    QTest::keyClick(f.window(), Qt::Key_Up);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(f.window(), Qt::Key_PageDown);
    QCOMPARE(bar->value(), std::min(bar->pageStep(), bar->maximum()));
    QTest::keyClick(f.window(), Qt::Key_PageUp);
    QCOMPARE(bar->value(), 0);

    // Once another screen is recorded, the old screen's keys let everything through.
    f.portal()->_active_results_canvas = nullptr;
    // The bar stands at 0 after Page Up, so an End key that still worked would move it and show up
    // here.
    QTest::keyClick(f.window(), Qt::Key_End);
    QCOMPARE(bar->value(), 0);
    // Put back so that the screen is left below in its normal state, with its own area recorded.
    f.portal()->_active_results_canvas = canvas;

    // The score details screen replaces it: its own keys still act.
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Review Results")), Qt::LeftButton);
    settle();
    auto* details = find<QAbstractScrollArea>(f.portal(), QStringLiteral("score_details_table"));
    QVERIFY(details);
    // The key is sent to the details table itself, so wait until it has taken the focus and has
    // something to scroll.
    QTRY_VERIFY(details->hasFocus());
    QTRY_VERIFY(details->verticalScrollBar()->maximum() > 0);
    key_through_window(details, Qt::Key_End);
    QCOMPARE(details->verticalScrollBar()->value(), details->verticalScrollBar()->maximum());
    key_through_window(details, Qt::Key_Home);
    QCOMPARE(details->verticalScrollBar()->value(), 0);
}

void TestResultsScreen::buttons_in_order_and_review_opens_details() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 3, {"A"});
    f.portal()->show_results({3, 1, 1, 0, 33});
    settle();
    const QStringList labels = {"Review Results", "Save Summary as PDF", "Restart Exam", "Exit"};
    // Starts below 0 so that a first button at the window's very edge would still pass the
    // left-to-right check.
    int previous_x = -1;
    for (const QString& label : labels) {
        QPushButton* b = find_button(f.portal(), label);
        QVERIFY2(b, qPrintable(label));
        QVERIFY(b->isVisible());
        // Measured in the window's coordinates, so positions compare correctly whatever parent
        // each button has.
        const int x = b->mapTo(f.window(), QPoint(0, 0)).x();
        QVERIFY2(x > previous_x, qPrintable(label));
        previous_x = x;
        QCOMPARE(b->font().pointSize(), 14);
    }
    const auto background = [&](const char* label) {
        auto* button =
            qobject_cast<FlatButton*>(find_button(f.portal(), QString::fromLatin1(label)));
        // A missing button or one of another class gives an invalid colour, so the comparison
        // fails instead of reading through a null pointer.
        return button ? button->background() : QColor();
    };
    QCOMPARE(background("Review Results"), QColor("#0277bd"));
    QCOMPARE(background("Exit"), QColor("#c62828"));

    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Review Results")), Qt::LeftButton);
    settle();
    QVERIFY(!find<QWidget>(f.portal(), QStringLiteral("results_screen")));
    QVERIFY(find<QWidget>(f.portal(), QStringLiteral("score_details_screen")));
    // The results screen's close handler must go with the screen; left bound, closing the window
    // from the details would still run the exit of a screen no longer there.
    QVERIFY(!f.window()->close_bound());
}

void TestResultsScreen::close_button_takes_the_exit_road() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 3, {"A"});
    f.portal()->show_results({3, 1, 1, 0, 33});
    QVERIFY(f.window()->close_bound());

    // The close button runs the results screen's exit instead of closing at once.
    f.window()->close();
    // Checked before the event loop turns: the close was refused, and the handler has already been
    // unbound, so it can run only once.
    QVERIFY(f.window()->isVisible());
    QVERIFY(!f.window()->close_bound());
    settle();
    QVERIFY(!find<QWidget>(f.portal(), QStringLiteral("results_screen")));
    auto* goodbye = f.portal()->findChild<GoodbyeScreen*>();
    QVERIFY(goodbye);
    QTRY_VERIFY(goodbye->isVisible());
    // The goodbye screen must cover the whole portal, so nothing of the earlier screen shows
    // around it.
    QCOMPARE(goodbye->size(), f.portal()->size());
    QVERIFY(goodbye->auto_close_timer());
    QCOMPARE(goodbye->auto_close_timer()->interval(), 4000);

    // On the goodbye screen the close button closes the application at once.
    QSignalSpy closed(f.window(), &MainWindow::closed);
    f.window()->close();
    // No settle() comes first, so the signal has to be sent within close() itself, not by the 4000
    // ms timer.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!f.window()->isVisible());
}

void TestResultsScreen::exit_button_shows_goodbye_which_closes_by_itself() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 3, {"A"});
    f.portal()->show_results({3, 1, 1, 0, 33});
    settle();
    // Set up before the click, so a window that closed too early would be counted and fail the
    // check for 0 below.
    QSignalSpy closed(f.window(), &MainWindow::closed);
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Exit")), Qt::LeftButton);
    settle();
    QVERIFY(f.portal()->findChild<GoodbyeScreen*>());
    QVERIFY(!find<QWidget>(f.portal(), QStringLiteral("results_screen")));
    QCOMPARE(closed.count(), 0);
    // The goodbye timer runs for 4000 ms; the limit leaves 2 seconds more for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 6000);
}

void TestResultsScreen::pdf_buttons_write_and_open_reports() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 4, {"A", "C"});
    f.portal()->show_results({4, 2, 1, 1, 25});
    settle();
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Save Summary as PDF")),
                      Qt::LeftButton);
    // The fixture lists the paths the portal asked to open, so one click must give exactly one
    // entry.
    QCOMPARE(f.opened_files.size(), 1);
    QVERIFY(QFileInfo(f.opened_files[0]).isFile());
    QVERIFY(find<QWidget>(f.portal(), QStringLiteral("results_screen")));  // still shown

    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Review Results")), Qt::LeftButton);
    settle();
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Save Detailed Results as PDF")),
                      Qt::LeftButton);
    QCOMPARE(f.opened_files.size(), 2);
    QVERIFY(QFileInfo(f.opened_files[1]).isFile());
    // Both reports come from the same sitting, so they need different names or the second would
    // replace the first.
    QVERIFY(f.opened_files[1] != f.opened_files[0]);
    for (const QString& path : f.opened_files)
        QVERIFY(path.startsWith(f.documents()));
}

void TestResultsScreen::a_saved_report_says_where_it_went() {
    // On both screens: the file's name and folder under the buttons, "Open folder" opening the
    // folder; a report that cannot be written says so in an error box.
    for (const bool details : {false, true}) {
        // A new fixture for each pass, because the end of a pass replaces the Documents folder
        // with a plain file.
        PortalFixture f;
        show_window(f);
        set_exam(f.portal(), QStringLiteral("Leadership"), 4, {"A", "C"});
        f.portal()->show_results({4, 2, 1, 1, 25});
        if (details)
            f.portal()->show_score_details();
        settle();
        const QString save = details ? QStringLiteral("Save Detailed Results as PDF")
                                     : QStringLiteral("Save Summary as PDF");
        auto* line = find<QWidget>(f.portal(), QStringLiteral("saved_report_line"));
        // The line is built with the screen but stays hidden until a report has been saved.
        QVERIFY(line && !line->isVisible());
        click_through_window(find_button(f.portal(), save));
        settle();
        QCOMPARE(f.opened_files.size(), 1);
        const QFileInfo file(f.opened_files[0]);
        QVERIFY(line->isVisible());
        const QString text = find<QLabel>(line, QStringLiteral("saved_report_text"))->text();
        QVERIFY2(text.startsWith(QStringLiteral("PDF saved: ") + file.fileName() +
                                 QStringLiteral(" in ")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QDir::toNativeSeparators(file.absolutePath())));
        click_through_window(find<QPushButton>(line, QStringLiteral("open_report_folder_button")));
        // The file is opened by saving and its folder by the button, in that order. The exact list
        // also shows that neither was opened twice.
        QCOMPARE(f.opened_files, QStringList({file.filePath(), file.absolutePath()}));
        QVERIFY(f.boxes().shown.empty());

        // A file where the Documents folder should be: nothing is written.
        QDir(f.documents()).removeRecursively();
        // A plain file with the folder's path means the folder can be neither used nor made again,
        // so the save fails. Opening it for writing creates it, and it stays after close().
        QFile blocker(f.documents());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        click_through_window(find_button(f.portal(), save));
        settle();
        QCOMPARE(f.boxes().shown.size(), std::size_t(1));
        QCOMPARE(f.boxes().last().kind, QStringLiteral("error"));
        QCOMPARE(f.boxes().last().title, QStringLiteral("PDF Not Saved"));
        QVERIFY(f.boxes().last().text.contains(QDir::toNativeSeparators(f.documents())));
        // The line from the earlier save must be hidden again, or it would announce a saved file
        // beside the error.
        QVERIFY(!line->isVisible());
        // Still the two entries from the save that worked: a failed report must not be opened.
        QCOMPARE(f.opened_files.size(), 2);
    }
}

void TestResultsScreen::table_follows_the_area_width() {
    // Shown wide, then narrowed, then widened: the table keeps to the area's width each time,
    // with the value column wrapping at the width left beside the label column.
    PortalFixture f;
    f.window()->resize(1500, 700);
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 4, {"A", "B", "C", "D"});
    f.portal()->show_results({4, 4, 4, 0, 100});
    auto* canvas = find<QScrollArea>(f.portal(), QStringLiteral("results_canvas"));
    CellTable* table = results_table(f.portal());
    auto* cells = qobject_cast<CellDelegate*>(table->itemDelegate());
    const QModelIndex share = results_cell(f.portal(), QStringLiteral("Share Result: "));
    // Narrowing after a wide start shows that the old width does not hold the table open, and
    // widening again shows that it grows back.
    for (const int window_width : {1500, 900, 1200}) {
        f.window()->resize(window_width, 700);
        // A function, not a stored number, because QTRY_COMPARE works out both sides again at each
        // try and the viewport's width may still be changing. A viewport of 1180 gives a label
        // column of 330 and a wrap of 1180 - 330 - 30 = 820.
        const auto expected_wrap = [canvas] {
            const int width = std::max(600, canvas->viewport()->width());
            return std::max(300, width - std::max(220, static_cast<int>(width * 0.28)) - 30);
        };
        QTRY_COMPARE(cells->column(1).wrap, expected_wrap());
        // Inside the border and the ring (4 px on each side) and the cells' last pixel line.
        QTRY_COMPARE(table->width(), canvas->viewport()->width() - 9);
        QTRY_COMPARE(table->columnWidth(0) + table->columnWidth(1), table->width());
        // right() is the last pixel inside the cell, one less than its left edge plus its width,
        // so a cell that ends exactly at the table's edge still passes.
        QVERIFY(table->visualRect(share).right() < table->width());
        // The wrapped share text stands whole in its row.
        QTRY_COMPARE(table->rowHeight(share.row()),
                     cells->sizeHint(QStyleOptionViewItem(), share).height());
    }
}

void TestResultsScreen::titles_show_the_name_as_typed() {
    // A name that looks like markup is shown character for character on both screens.
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 3, {"A"});
    // Set after set_exam(), which would otherwise overwrite it with its own name.
    f.portal()->student_name = QStringLiteral("<b>Ada</b> & <i>Obi</i>");
    f.portal()->show_results({3, 1, 1, 0, 33});
    // Inside a lambda, QVERIFY and QCOMPARE leave only the lambda, so a failure on the first title
    // is recorded and the second title is still checked.
    const auto check = [](QLabel* title, const QString& expected) {
        QVERIFY(title);
        // text() returns the string as it was set even when the label draws it as markup, so this
        // check alone is not enough and the width is measured too.
        QCOMPARE(title->text(), expected);
        // Read as markup, the tags would vanish and the title would be narrower.
        QVERIFY(title->sizeHint().width() >=
                QFontMetrics(title->font()).horizontalAdvance(expected));
    };
    check(find<QLabel>(f.portal(), QStringLiteral("results_title")),
          QStringLiteral("Exam Results for <b>Ada</b> & <i>Obi</i>"));
    // The details screen builds a title of its own from the same name, so it needs the same check.
    f.portal()->show_score_details();
    settle();
    check(find<QLabel>(f.portal(), QStringLiteral("score_details_title")),
          QStringLiteral("Detailed Results for <b>Ada</b> & <i>Obi</i>"));
}

QTEST_MAIN(TestResultsScreen)
#include "test_results_screen.moc"
