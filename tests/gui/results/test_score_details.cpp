// The score details screen: a table a screen reader walks, its cells and statuses, column
// widths and wrapping, keys and wheel, "Back to Results" figures and the restart.

#include "exam/score_details_rows.h"
#include "tests/gui/results/results_test_helpers.h"
#include "tests/support/table_access.h"
#include "tests/support/window_input.h"
#include "widgets/cell_table.h"
#include "widgets/focus_ring.h"
#include "widgets/table_cell.h"

#include <QApplication>
#include <QHeaderView>
#include <QWheelEvent>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

CellTable* details_table(QUELVO_PRO* portal) {
    return find<CellTable>(portal, QStringLiteral("score_details_table"));
}

int wrap_of(CellTable* table, int column) {
    return qobject_cast<CellDelegate*>(table->itemDelegate())->column(column).wrap;
}

// A wheel event over `target`, delivered to its top-level QWindow as the window system does.
void wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF pos = target->mapTo(target->window(), QPointF(5, 5));
    QWheelEvent event(pos, target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target->window()->windowHandle(), &event);
}

}  // namespace

class TestScoreDetails : public QObject {
    Q_OBJECT
  private slots:
    void cells_and_statuses();
    void a_screen_reader_walks_it_as_a_table();
    void column_widths_and_wrapping();
    void narrow_window_keeps_wraps_at_least_220();
    void cell_keeps_or_breaks_its_lines_data();
    void cell_keeps_or_breaks_its_lines();
    void keys_and_wheel_scroll_both_ways();
    void back_to_results_shows_exact_percentage();
    void restart_empties_the_answers();
};

void TestScoreDetails::cells_and_statuses() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 4, {"", " a ", "C", "x"});
    // Question 4 without a text and without the text of its correct option (D).
    QuestionItem& q4 = f.portal()->sitting().questions[QStringLiteral("Leadership")][3];
    q4.question.clear();
    q4.options[3].clear();
    f.portal()->show_score_details();

    QCOMPARE(find<QLabel>(f.portal(), QStringLiteral("score_details_title"))->text(),
             QStringLiteral("Detailed Results for Ada Obi"));
    CellTable* table = details_table(f.portal());
    const auto rows = table_texts(table);
    QCOMPARE(rows.size(), std::size_t(5));
    QCOMPARE(rows[0], QStringList({"Question", "Your Answer", "Correct Answer",
                                   "Correct Answer Text", "Status"}));
    QVERIFY(!table->horizontalHeader()->isHidden());
    QVERIFY(table->horizontalHeader()->font().bold());
    QCOMPARE(table->font().pointSize(), 12);
    QVERIFY(!table->font().bold());

    struct Expected {
        const char* question;
        const char* answer;
        const char* correct;
        const char* text;
        const char* status;
        const char* colour;
        const char* background;
    };
    const Expected expected[] = {
        // Each row in the colours of its status.
        {"1. Question 1 about the rules of the service?", "—", "A", "Option A1", "Unanswered",
         "#7a4f01", "#fff8e1"},
        {"2. Question 2 about the rules of the service?", "A", "B", "Option B2", "Wrong", "#b71c1c",
         "#ffebee"},
        {"3. Question 3 about the rules of the service?", "C", "C", "Option C3", "Correct",
         "#1b5e20", "#e8f5e9"},
        {"4. —", "—", "D", "—", "Unanswered", "#7a4f01", "#fff8e1"},
    };
    const QAbstractItemModel* model = table->model();
    for (int i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        QCOMPARE(rows[static_cast<std::size_t>(i) + 1],
                 QStringList({QString::fromUtf8(e.question), QString::fromUtf8(e.answer),
                              QString::fromUtf8(e.correct), QString::fromUtf8(e.text),
                              QString::fromUtf8(e.status)}));
        QCOMPARE(model->index(i, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(e.colour));
        QCOMPARE(model->index(i, 1).data(Qt::ForegroundRole).value<QColor>(), QColor("#1b5e20"));
        // Every text readable on its background: at least 4.5:1.
        for (int c = 0; c < 5; ++c) {
            const QColor background = model->index(i, c).data(Qt::BackgroundRole).value<QColor>();
            const QColor text = model->index(i, c).data(Qt::ForegroundRole).value<QColor>();
            QCOMPARE(background, QColor(e.background));
            QVERIFY2(FocusRing::contrast_ratio(text, background) >= 4.5,
                     qPrintable(model->index(i, c).data().toString()));
        }
    }
    // The painted table shows those colours: a row's ground and the header's green.
    QTest::qWait(20);
    const QImage shot = table->grab().toImage();
    const QRect wrong_row = table->visualRect(model->index(1, 1));
    const QPoint in_wrong = table->viewport()->mapTo(table, wrong_row.topLeft() + QPoint(3, 3));
    QCOMPARE(QColor(shot.pixel(in_wrong)), QColor("#ffebee"));
    QCOMPARE(QColor(shot.pixel(table->viewport()->mapTo(table, wrong_row.topLeft()))),
             QColor(Qt::black));  // its border
    QCOMPARE(QColor(shot.pixel(3, 3)), QColor("#c5e1a5"));
}

// Headings for every cell: the column's title and the question's number.
void TestScoreDetails::a_screen_reader_walks_it_as_a_table() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 3, {"B", "B"});
    f.portal()->show_score_details();
    CellTable* table = details_table(f.portal());
    QTRY_VERIFY(table->hasFocus());
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(table);
    QCOMPARE(access->role(), QAccessible::Table);
    QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Detailed Results"));
    QCOMPARE(access->tableInterface()->rowCount(), 3);
    QCOMPARE(access->tableInterface()->columnCount(), 5);
    QCOMPARE(spoken_cell(table, 1, 4), QStringLiteral("Status | 2 | Correct"));
    QCOMPARE(spoken_cell(table, 0, 1), QStringLiteral("Your Answer | 1 | B"));

    // Down moves to the next question's row, and the cell it reaches is the one a screen
    // reader is told has the focus.
    table->setCurrentIndex(table->model()->index(0, 4));
    QCOMPARE(focused_cell_text(table), QStringLiteral("Wrong"));
    key_through_window(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(focused_cell_text(table), QStringLiteral("Correct"));
}

void TestScoreDetails::column_widths_and_wrapping() {
    PortalFixture f;
    f.window()->resize(1600, 900);
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 6, {"A", "B"});
    // One long question makes its row taller once it wraps.
    QString long_text;
    for (int i = 0; i < 30; ++i)
        long_text += QStringLiteral("procurement ");
    f.portal()->sitting().questions[QStringLiteral("Leadership")][2].question = long_text.trimmed();
    f.portal()->show_score_details();

    CellTable* table = details_table(f.portal());
    QTRY_VERIFY(wrap_of(table, 0) > 0);
    // Every column in view: the short ones as wide as their widest cell, the two long-text
    // ones sharing the rest of the viewport's width, 4 to 3.
    const auto total_width = [table] {
        int sum = 0;
        for (int c = 0; c < 5; ++c)
            sum += table->columnWidth(c);
        return sum;
    };
    QWidget* viewport = table->viewport();
    QVERIFY2(total_width() <= viewport->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(total_width()).arg(viewport->width())));
    for (int c : {1, 2, 4}) {
        QVERIFY2(table->columnWidth(c) >= table->horizontalHeader()->sectionSizeHint(c),
                 qPrintable(QString::number(c)));
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            QStyleOptionViewItem option;
            option.font = table->font();
            const QModelIndex cell = table->model()->index(r, c);
            QVERIFY(table->columnWidth(c) >= table->itemDelegate()->sizeHint(option, cell).width());
        }
    }
    QVERIFY(std::abs(table->columnWidth(0) * 3 - table->columnWidth(3) * 4) <= 3 * 4 * 2);
    const int question_width = table->columnWidth(0);
    QVERIFY(question_width > 600);  // a wide window gives the long texts room
    QCOMPARE(wrap_of(table, 0), question_width - 18);
    QCOMPARE(wrap_of(table, 3), std::max(220, table->columnWidth(3) - 18));
    QCOMPARE(wrap_of(table, 1), 0);
    QVERIFY(table->rowHeight(2) > table->rowHeight(0));  // the long question wraps
    // A narrower window shares a narrower width out again, and the long row grows.
    const int long_row = table->rowHeight(2);
    f.window()->resize(1100, 860);
    QTRY_VERIFY(table->columnWidth(0) < question_width);
    QCOMPARE(wrap_of(table, 0), std::max(220, table->columnWidth(0) - 18));
    QVERIFY(table->rowHeight(2) > long_row);
    QVERIFY(total_width() <= viewport->width());
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

void TestScoreDetails::narrow_window_keeps_wraps_at_least_220() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 3, {"A"});
    f.portal()->show_score_details();
    CellTable* table = details_table(f.portal());
    QTRY_VERIFY(wrap_of(table, 0) > 0);
    for (int width : {700, 400, 200}) {
        f.window()->resize(width, 400);
        QTest::qWait(30);
        QVERIFY(wrap_of(table, 0) >= 220);
        QVERIFY(wrap_of(table, 3) >= 220);
    }
}

// Up and Down go from row to row, bringing the row to the top; End and Home to the last and
// the first; the wheel scrolls a line from anywhere in the window, Shift sideways.
void TestScoreDetails::keys_and_wheel_scroll_both_ways() {
    PortalFixture f;
    f.window()->resize(600, 600);
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 100, {"A", "B", "C"});
    f.portal()->show_score_details();
    CellTable* table = details_table(f.portal());
    QScrollBar* v = table->verticalScrollBar();
    QScrollBar* h = table->horizontalScrollBar();
    QTRY_VERIFY(table->hasFocus());
    QTRY_VERIFY(v->maximum() > 0 && h->maximum() > 0);

    key_through_window(table, Qt::Key_Down);
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(table->rowViewportPosition(1), 0);  // at the top
    key_through_window(table, Qt::Key_Up);
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(v->value(), 0);
    key_through_window(table, Qt::Key_End);
    QCOMPARE(table->currentIndex().row(), 99);
    QCOMPARE(v->value(), v->maximum());
    key_through_window(table, Qt::Key_Home);
    QCOMPARE(table->currentIndex().row(), 0);
    QCOMPARE(v->value(), 0);

    // The wheel scrolls one line per event, from anywhere in the window.
    QWidget* elsewhere = find<QLabel>(f.portal(), QStringLiteral("score_details_title"));
    wheel(elsewhere, -120);
    QCOMPARE(v->value(), v->singleStep());
    wheel(elsewhere, -120);
    QCOMPARE(v->value(), 2 * v->singleStep());
    wheel(table->viewport(), 120);
    QCOMPARE(v->value(), v->singleStep());
    wheel(elsewhere, -120, Qt::ShiftModifier);
    QCOMPARE(h->value(), h->singleStep());
    QCOMPARE(v->value(), v->singleStep());
    wheel(elsewhere, 120, Qt::ShiftModifier);
    QCOMPARE(h->value(), 0);
}

void TestScoreDetails::back_to_results_shows_exact_percentage() {
    PortalFixture f;
    show_window(f);
    // Correct letters cycle A, B, C, D: four right, two wrong, one unanswered.
    set_exam(f.portal(), QStringLiteral("Leadership"), 7, {"A", "B", "C", "D", "B", "C", ""});
    f.portal()->show_results({7, 6, 4, 2, 57});
    settle();
    QCOMPARE(result_value(f.portal(), QStringLiteral("Score (%): ")), QString("57.00"));

    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Review Results")), Qt::LeftButton);
    settle();
    QVERIFY(!f.window()->close_bound());
    QVERIFY(find_button(f.portal(), QStringLiteral("Back to Results"))->isVisible());
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Back to Results")), Qt::LeftButton);
    settle();
    QVERIFY(f.window()->close_bound());
    QCOMPARE(result_value(f.portal(), QStringLiteral("Score (%): ")), QString("57.14"));
    QCOMPARE(result_value(f.portal(), QStringLiteral("Total Questions: ")), QString("7"));
    QCOMPARE(result_value(f.portal(), QStringLiteral("Attempted: ")), QString("6"));
    QCOMPARE(result_value(f.portal(), QStringLiteral("Correct: ")), QString("4"));
    QCOMPARE(result_value(f.portal(), QStringLiteral("Wrong: ")), QString("2"));
    QCOMPARE(result_value(f.portal(), QStringLiteral("Mentor's Comment: ")),
             f.portal()->get_mentor_comment(4.0 / 7.0 * 100.0));
    QVERIFY(!find<QWidget>(f.portal(), QStringLiteral("score_details_screen")));
}

void TestScoreDetails::restart_empties_the_answers() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 5, {"A", "B", "", "D", "A"});
    f.portal()->sitting().current_question_index = 3;
    f.portal()->show_results({5, 4, 2, 2, 40});
    settle();
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Restart Exam")), Qt::LeftButton);
    settle();
    QCOMPARE(f.portal()->sitting().answers[QStringLiteral("Leadership")], std::vector<QString>(5));
    QCOMPARE(f.portal()->sitting().current_question_index, 0);
    QCOMPARE(f.portal()->sitting().questions[QStringLiteral("Leadership")].size(), std::size_t(5));
    QCOMPARE(f.portal()->sitting().current_subject, std::optional<QString>("Leadership"));
    QVERIFY(!f.window()->close_bound());
    // Subject selection is the screen shown now.
    QVERIFY(find<QWidget>(f.portal(), QStringLiteral("subject_selection_content")));
    QVERIFY(!find<QWidget>(f.portal(), QStringLiteral("results_screen")));
}

// A new wrap length keeps the unbroken lines of a text that fits it (same size as unwrapped)
// and breaks those of a text that does not; going back to a length that fits unbreaks them.
void TestScoreDetails::cell_keeps_or_breaks_its_lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("wraps");    // applied in turn
    QTest::addColumn<QList<bool>>("taller");  // after each: taller than the unwrapped cell?
    const QString long_text =
        QStringLiteral("which of the following statements about the public service rules applies");
    QTest::newRow("fits every length")
        << QStringLiteral("Correct") << QList<int>{220, 520, 0} << QList<bool>{false, false, false};
    QTest::newRow("breaks, then fits")
        << long_text << QList<int>{220, 4000, 230, 0} << QList<bool>{true, false, true, false};
    QTest::newRow("two paragraphs")
        << QStringLiteral("Option A\nOption B") << QList<int>{300, 0} << QList<bool>{false, false};
}

void TestScoreDetails::cell_keeps_or_breaks_its_lines() {
    QFETCH(QString, text);
    QFETCH(QList<int>, wraps);
    QFETCH(QList<bool>, taller);
    const TableCell::Style style{Qt::white, Qt::black, Qt::black, QMargins(6, 4, 6, 4)};
    TableCell cell(text, QFont(QStringLiteral("Segoe UI"), 12), style);
    const QSize unwrapped = cell.sizeHint();
    for (qsizetype i = 0; i < wraps.size(); ++i) {
        cell.set_wrap_width(wraps[i]);
        QCOMPARE(cell.wrap_width(), wraps[i]);
        const QSize hint = cell.sizeHint();
        QCOMPARE(hint.height() > unwrapped.height(), taller[i]);
        if (!taller[i])
            QCOMPARE(hint, unwrapped);
        else
            QVERIFY(hint.width() - 14 <= wraps[i]);  // text lines within the wrap length
    }
}

QTEST_MAIN(TestScoreDetails)
#include "test_score_details.moc"
