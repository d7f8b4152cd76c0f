// The score details screen: cells and statuses, column widths and wrapping, keys and wheel,
// "Back to Results" figures and the restart.

#include "exam/score_details_rows.h"
#include "tests/gui/results/results_test_helpers.h"
#include "widgets/focus_ring.h"

#include <QApplication>
#include <QScrollArea>
#include <QWheelEvent>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

std::vector<std::vector<TableCell*>> detail_cells(QUELVO_PRO* portal) {
    return grid_cells(find<QWidget>(portal, QStringLiteral("score_details_table")));
}

QScrollArea* details_area(QUELVO_PRO* portal) {
    return find<QScrollArea>(portal, QStringLiteral("score_details_canvas"));
}

TableCell* results_value(QUELVO_PRO* portal, const QString& label) {
    for (const auto& row : grid_cells(find<QWidget>(portal, QStringLiteral("results_grid")))) {
        if (row[0] && row[0]->text() == label)
            return row[1];
    }
    return nullptr;
}

void wheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF pos(5, 5);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class TestScoreDetails : public QObject {
    Q_OBJECT
  private slots:
    void cells_and_statuses();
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
    QuestionItem& q4 = f.portal()->questions[QStringLiteral("Leadership")][3];
    q4.question.clear();
    q4.options[3].clear();
    f.portal()->show_score_details();

    QCOMPARE(find<QLabel>(f.portal(), QStringLiteral("score_details_title"))->text(),
             QStringLiteral("Detailed Results for Ada Obi"));
    const auto rows = detail_cells(f.portal());
    QCOMPARE(rows.size(), std::size_t(5));
    QStringList headers;
    for (TableCell* c : rows[0])
        headers << c->text();
    QCOMPARE(headers, QStringList({"Question", "Your Answer", "Correct Answer",
                                   "Correct Answer Text", "Status"}));
    QCOMPARE(rows[0][0]->background_colour(), QColor("#c5e1a5"));
    QVERIFY(rows[0][0]->font().bold());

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
    for (int i = 0; i < 4; ++i) {
        const auto& row = rows[i + 1];
        const Expected& e = expected[i];
        QCOMPARE(row[0]->text(), QString::fromUtf8(e.question));
        QCOMPARE(row[1]->text(), QString::fromUtf8(e.answer));
        QCOMPARE(row[2]->text(), QString::fromUtf8(e.correct));
        QCOMPARE(row[3]->text(), QString::fromUtf8(e.text));
        QCOMPARE(row[4]->text(), QString::fromUtf8(e.status));
        QCOMPARE(row[4]->text_colour(), QColor(e.colour));
        QCOMPARE(row[1]->text_colour(), QColor("#1b5e20"));
        QCOMPARE(row[2]->background_colour(), QColor(e.background));
        QCOMPARE(row[0]->font().pointSize(), 12);
        QVERIFY(!row[0]->font().bold());
        // Every text readable on its background: at least 4.5:1.
        for (TableCell* cell : row) {
            QCOMPARE(cell->background_colour(), QColor(e.background));
            QVERIFY2(
                FocusRing::contrast_ratio(cell->text_colour(), cell->background_colour()) >= 4.5,
                qPrintable(cell->text()));
        }
    }
}

void TestScoreDetails::column_widths_and_wrapping() {
    PortalFixture f;
    f.window()->resize(1600, 900);
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 6, {"A", "B"});
    // One long question widens its column beyond the minimum before wrapping starts.
    QString long_text;
    for (int i = 0; i < 30; ++i)
        long_text += QStringLiteral("procurement ");
    f.portal()->questions[QStringLiteral("Leadership")][2].question = long_text.trimmed();
    f.portal()->show_score_details();

    auto* table = find<QWidget>(f.portal(), QStringLiteral("score_details_table"));
    auto* grid = qobject_cast<QGridLayout*>(table->layout());
    const auto rows = detail_cells(f.portal());
    QTRY_VERIFY(rows[1][0]->wrap_width() > 0);  // the first wrap pass ran
    QTest::qWait(100);                          // and the one 40 ms after the build
    // Every column in view: the short ones as wide as their widest cell, the two long-text
    // ones sharing the rest of the area's width, 4 to 3.
    QWidget* viewport = details_area(f.portal())->viewport();
    QVERIFY2(table->width() <= viewport->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(table->width()).arg(viewport->width())));
    for (int c : {1, 2, 4})
        QVERIFY2(grid->cellRect(0, c).width() >= rows[0][c]->sizeHint().width(),
                 qPrintable(QString::number(c)));
    QVERIFY(std::abs(grid->cellRect(0, 0).width() * 3 - grid->cellRect(0, 3).width() * 4) <=
            3 * 4 * 2);
    // Each pass takes the widths the layout has given the columns at that moment: a change of
    // the area's size runs one more.
    const int question_width = grid->cellRect(0, 0).width();
    const int answer_text_width = grid->cellRect(0, 3).width();
    QVERIFY(question_width > 600);  // a wide window gives the long texts room
    f.window()->resize(1600, 860);
    QTRY_COMPARE(rows[1][0]->wrap_width(), std::max(220, question_width - 18));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        QCOMPARE(rows[r][0]->wrap_width(), question_width - 18);
        QCOMPARE(rows[r][3]->wrap_width(), std::max(220, answer_text_width - 18));
        QCOMPARE(rows[r][1]->wrap_width(), 0);
    }
    QVERIFY(rows[3][0]->height() > rows[1][0]->height());  // the long question wraps
    // Nothing to scroll sideways.
    QVERIFY(table->width() <= viewport->width());
    QCOMPARE(details_area(f.portal())->horizontalScrollBar()->maximum(), 0);
}

void TestScoreDetails::narrow_window_keeps_wraps_at_least_220() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 3, {"A"});
    f.portal()->show_score_details();
    const auto rows = detail_cells(f.portal());
    QTRY_VERIFY(rows[1][0]->wrap_width() > 0);
    for (int width : {700, 400, 200}) {
        f.window()->resize(width, 400);
        QTest::qWait(30);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            QVERIFY(rows[r][0]->wrap_width() >= 220);
            QVERIFY(rows[r][3]->wrap_width() >= 220);
        }
    }
}

void TestScoreDetails::keys_and_wheel_scroll_both_ways() {
    PortalFixture f;
    f.window()->resize(1000, 600);
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 100, {"A", "B", "C"});
    f.portal()->show_score_details();
    QScrollArea* area = details_area(f.portal());
    QScrollBar* v = area->verticalScrollBar();
    QScrollBar* h = area->horizontalScrollBar();
    QTRY_VERIFY(area->hasFocus());
    QTRY_VERIFY(v->maximum() > 0 && h->maximum() > 0);

    QTest::keyClick(area, Qt::Key_Down);
    QCOMPARE(v->value(), v->singleStep());
    QTest::keyClick(area, Qt::Key_Up);
    QCOMPARE(v->value(), 0);
    QTest::keyClick(area, Qt::Key_PageDown);
    QCOMPARE(v->value(), v->pageStep());
    QTest::keyClick(area, Qt::Key_End);
    QCOMPARE(v->value(), v->maximum());
    QTest::keyClick(area, Qt::Key_Home);
    QCOMPARE(v->value(), 0);
    QTest::keyClick(area, Qt::Key_Right);
    QCOMPARE(h->value(), h->singleStep());
    QTest::keyClick(area, Qt::Key_Left);
    QCOMPARE(h->value(), 0);

    // The wheel scrolls one line per event, from anywhere in the application.
    QWidget* elsewhere = find<QLabel>(f.portal(), QStringLiteral("score_details_title"));
    wheel(elsewhere, -120);
    QCOMPARE(v->value(), v->singleStep());
    wheel(elsewhere, -120);
    QCOMPARE(v->value(), 2 * v->singleStep());
    wheel(detail_cells(f.portal())[3][2], 120);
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
    f.portal()->show_results(7, 6, 4, 2, 57);
    settle();
    QCOMPARE(results_value(f.portal(), QStringLiteral("Score (%): "))->text(), QString("57.00"));

    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Review Results")), Qt::LeftButton);
    settle();
    QVERIFY(!f.window()->close_bound());
    QVERIFY(find_button(f.portal(), QStringLiteral("Back to Results"))->isVisible());
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Back to Results")), Qt::LeftButton);
    settle();
    QVERIFY(f.window()->close_bound());
    QCOMPARE(results_value(f.portal(), QStringLiteral("Score (%): "))->text(), QString("57.14"));
    QCOMPARE(results_value(f.portal(), QStringLiteral("Total Questions: "))->text(), QString("7"));
    QCOMPARE(results_value(f.portal(), QStringLiteral("Attempted: "))->text(), QString("6"));
    QCOMPARE(results_value(f.portal(), QStringLiteral("Correct: "))->text(), QString("4"));
    QCOMPARE(results_value(f.portal(), QStringLiteral("Wrong: "))->text(), QString("2"));
    QCOMPARE(results_value(f.portal(), QStringLiteral("Mentor's Comment: "))->text(),
             f.portal()->get_mentor_comment(4.0 / 7.0 * 100.0));
    QVERIFY(!find<QWidget>(f.portal(), QStringLiteral("score_details_screen")));
}

void TestScoreDetails::restart_empties_the_answers() {
    PortalFixture f;
    show_window(f);
    set_exam(f.portal(), QStringLiteral("Leadership"), 5, {"A", "B", "", "D", "A"});
    f.portal()->current_question_index = 3;
    f.portal()->show_results(5, 4, 2, 2, 40);
    settle();
    QTest::mouseClick(find_button(f.portal(), QStringLiteral("Restart Exam")), Qt::LeftButton);
    settle();
    QCOMPARE(f.portal()->answers[QStringLiteral("Leadership")], std::vector<QString>(5));
    QCOMPARE(f.portal()->current_question_index, 0);
    QCOMPARE(f.portal()->questions[QStringLiteral("Leadership")].size(), std::size_t(5));
    QCOMPARE(f.portal()->current_subject, std::optional<QString>("Leadership"));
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
