// The exam screen's tools as a student uses them: a question flagged by a click or by F (its
// numbered button, what a screen reader hears, the review's total and rows, score details),
// and a clock hidden until the last five minutes.
#include "exam_helpers.h"
#include "portal/review_screen.h"
#include "tests/support/offscreen_screen.h"
#include "tests/support/table_access.h"
#include "tests/support/window_input.h"
#include "widgets/flat_button.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

QPushButton* flag_button(QUELVO_PRO* p) {
    return find<QPushButton>(p, QStringLiteral("flag_button"));
}

QString description(QUELVO_PRO* p, int index) {
    return p->_exam_screen->nav_buttons[static_cast<std::size_t>(index)]->accessibleDescription();
}

// The colour painted in the top right corner of a numbered button, inside its bevel.
QString corner_of(QUELVO_PRO* p, int index) {
    QWidget* button = p->_exam_screen->nav_buttons[static_cast<std::size_t>(index)];
    const QImage image = button->grab().toImage();
    return image.pixelColor(image.width() - 4, 3).name();
}

// Every control of the exam header and the navigation bar inside the window, none cut below
// its text's width.
void header_fits(QUELVO_PRO* p) {
    auto buttons = find<QWidget>(p, QStringLiteral("exam_header"))->findChildren<QPushButton*>();
    buttons += find<QWidget>(p, QStringLiteral("exam_nav_bar"))->findChildren<QPushButton*>();
    for (auto* button : buttons) {
        const QRect at(button->mapTo(p->window(), QPoint(0, 0)), button->size());
        QVERIFY2(p->window()->rect().contains(at), qPrintable(button->objectName()));
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8,
                 qPrintable(button->objectName()));
    }
}

QString review_status(QUELVO_PRO* p, int question) {
    const auto rows = table_texts(find<QTableView>(p, QStringLiteral("review_table")));
    return rows[static_cast<std::size_t>(question) + 1].back();  // after the headings
}

}  // namespace

class TestExamTools : public QObject {
    Q_OBJECT
  private slots:
    void flag_by_click_and_by_key();
    void flags_on_the_review_and_score_details_not_in_the_statistics();
    void hidden_clock_shows_itself_at_five_minutes();
    void text_size_by_keys_and_buttons_for_every_exam_and_the_review();
};

void TestExamTools::flag_by_click_and_by_key() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    settle();
    QPushButton* flag = flag_button(p);
    QVERIFY(flag && flag->isCheckable());
    QCOMPARE(flag->toolTip(), QStringLiteral("Key F: flag this question for review"));
    QCOMPARE(description(p, 0), QStringLiteral("unanswered, current"));
    const QString plain_corner = corner_of(p, 1);

    click_through_window(flag);
    QVERIFY(flag->isChecked());
    QCOMPARE(description(p, 0), QStringLiteral("unanswered, flagged, current"));
    QCOMPARE(p->_exam_screen->nav_buttons[0]->text(),
             QStringLiteral("1"));  // the name stays the number

    // To question 2 by N: its own flag shows (none); F flags it, A answers it.
    key_through_window(p, Qt::Key_N);
    QVERIFY(!flag->isChecked());
    key_through_window(p, Qt::Key_F);
    QVERIFY(flag->isChecked());
    key_through_window(p, Qt::Key_A);
    QCOMPARE(description(p, 1), QStringLiteral("answered, flagged, current"));
    QCOMPARE(description(p, 0), QStringLiteral("unanswered, flagged"));
    key_through_window(p, Qt::Key_N);
    QCOMPARE(description(p, 1), QStringLiteral("answered, flagged"));
    // A flagged button keeps its colour and shows a mark that is not a colour of its own.
    auto* flagged_button = qobject_cast<FlatButton*>(p->_exam_screen->nav_buttons[1].data());
    QCOMPARE(flagged_button->background().name(), QStringLiteral("#008000"));
    QCOMPARE(corner_of(p, 1), QStringLiteral("#ffffff"));
    QVERIFY(plain_corner != QStringLiteral("#ffffff"));

    // F again takes the flag off.
    key_through_window(p, Qt::Key_P);
    key_through_window(p, Qt::Key_F);
    QVERIFY(!flag->isChecked());
    QCOMPARE(description(p, 1), QStringLiteral("answered, current"));
    QCOMPARE(p->sitting().flagged[QStringLiteral("Leadership")], std::set<int>{0});
}

void TestExamTools::flags_on_the_review_and_score_details_not_in_the_statistics() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    settle();
    key_through_window(p, Qt::Key_A);
    key_through_window(p, Qt::Key_F);
    key_through_window(p, Qt::Key_N);
    key_through_window(p, Qt::Key_N);
    key_through_window(p, Qt::Key_F);
    f.boxes().answers = {true};
    click_in_window(find<QPushButton>(p, QStringLiteral("submit_button")));
    settle();
    auto* total = find<QLabel>(p, QStringLiteral("review_flagged"));
    QVERIFY(total);
    QCOMPARE(total->text(), QStringLiteral("Flagged: 2"));
    QCOMPARE(review_status(p, 0), QStringLiteral("Answered\n⚑ Flagged"));
    QCOMPARE(review_status(p, 1), QStringLiteral("Unanswered"));
    QCOMPARE(review_status(p, 2), QStringLiteral("Unanswered\n⚑ Flagged"));
    // From the review to a flagged question, as to any other.
    click_in_window(p->_review_screen->review_row_buttons[2]);
    settle();
    QCOMPARE(p->sitting().current_question_index, 2);
    QVERIFY(flag_button(p)->isChecked());

    f.boxes().answers = {false, true, true};
    click_in_window(find<QPushButton>(p, QStringLiteral("submit_button")));
    settle();
    QCOMPARE(p->_submissions_recorded, 1);
    p->show_score_details();
    QStringList statuses;
    for (const QStringList& row :
         table_texts(find<QTableView>(p, QStringLiteral("score_details_table"))))
        statuses << row.back();
    QCOMPARE(statuses.filter(QStringLiteral("⚑ Flagged")),
             (QStringList{QStringLiteral("Correct\n⚑ Flagged"),
                          QStringLiteral("Unanswered\n⚑ Flagged")}));
    QFile stats(f.stats_dir() + QStringLiteral("/quelvo_stats.json"));
    QVERIFY(stats.open(QIODevice::ReadOnly));
    QVERIFY(!stats.readAll().toLower().contains("flag"));
}

void TestExamTools::hidden_clock_shows_itself_at_five_minutes() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    settle();
    auto* hide = find<QPushButton>(p, QStringLiteral("hide_time_button"));
    auto* hidden = find<QLabel>(p, QStringLiteral("time_hidden_label"));
    QVERIFY(hide && hidden);
    QCOMPARE(hide->text(), QStringLiteral("Hide Time"));
    QVERIFY(!hidden->isVisible() && p->_exam_screen->timer_label->isVisible());
    header_fits(p);

    click_through_window(hide);
    QCOMPARE(hide->text(), QStringLiteral("Show Time"));
    QVERIFY(hidden->isVisible() && !p->_exam_screen->timer_label->isVisible());
    QCOMPARE(hidden->text(), QStringLiteral("Time hidden"));
    header_fits(p);
    // The countdown goes on behind it.
    set_time_left(f, p, 1800);
    QCOMPARE(p->_exam_screen->timer_label->text(), QStringLiteral("00:30:00"));
    QVERIFY(!p->_exam_screen->timer_label->isVisible());
    click_through_window(hide);
    QVERIFY(p->_exam_screen->timer_label->isVisible() && !hidden->isVisible());
    click_through_window(hide);

    set_time_left(f, p, 301);
    QVERIFY(!p->_exam_screen->timer_label->isVisible());
    QVERIFY(f.boxes().shown.empty());
    // Five minutes left: the clock is back with the warning, and stays.
    set_time_left(f, p, 300);
    QVERIFY(p->_exam_screen->timer_label->isVisible() && !hidden->isVisible());
    QCOMPARE(titles(f.boxes()), QStringList{QStringLiteral("Time Warning")});
    QCOMPARE(hide->text(), QStringLiteral("Hide Time"));
    QVERIFY(!hide->isEnabled());
    // Time-up comes as before.
    set_time_left(f, p, 0);
    QCOMPARE(titles(f.boxes()).last(), QStringLiteral("Time's up"));
    QCOMPARE(p->_submissions_recorded, 1);
}

void TestExamTools::text_size_by_keys_and_buttons_for_every_exam_and_the_review() {
    PortalFixture f;
    auto* p = f.portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    settle();
    const qreal text = p->_exam_screen->question_text_label->font().pointSizeF();
    const qreal option = p->_exam_screen->option_rbs[0]->font().pointSizeF();
    const auto size_now = [&] {
        return p->_exam_screen->question_text_label->font().pointSizeF() / text;
    };
    auto* smaller = find<QPushButton>(p, QStringLiteral("smaller_text"));
    auto* larger = find<QPushButton>(p, QStringLiteral("larger_text"));
    QCOMPARE(smaller->accessibleName(), QStringLiteral("Smaller text"));
    QCOMPARE(larger->accessibleName(), QStringLiteral("Larger text"));
    QCOMPARE(smaller->text(), QStringLiteral("A−"));
    QVERIFY(!smaller->isEnabled());

    key_through_window(p, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(size_now(), 1.25);
    key_through_window(p, Qt::Key_Equal, Qt::ControlModifier);  // the plus key without Shift
    QCOMPARE(size_now(), 1.5);
    click_through_window(larger);
    click_through_window(larger);
    QCOMPARE(size_now(), 2.0);
    QCOMPARE(p->_exam_screen->option_rbs[3]->font().pointSizeF(), option * 2);
    QVERIFY(!larger->isEnabled());
    click_through_window(larger);  // no further than 200 %
    QCOMPARE(size_now(), 2.0);
    // At 200 % on 1024 × 576 the window still fits, and the card scrolls to its last option.
    auto* card = find<QScrollArea>(p, QStringLiteral("question_scroll"));
    QVERIFY(card->verticalScrollBar()->maximum() > 0);
    QVERIFY(p->window()->rect().contains(
        QRect(p->_exam_screen->nav_buttons[4]->mapTo(p->window(), QPoint(0, 0)),
              p->_exam_screen->nav_buttons[4]->size())));
    header_fits(p);
    key_through_window(p, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(size_now(), 1.75);

    // The next exam and the review keep the size; Ctrl+0 goes back to 100 %.
    set_exam(p, QStringLiteral("Ethics"), 3);
    p->show_exam_window();
    settle();
    QCOMPARE(size_now(), 1.75);
    f.boxes().answers = {true};
    key_through_window(p, Qt::Key_S);
    QCOMPARE(find<QTableView>(p, QStringLiteral("review_table"))->font().pointSizeF(),
             BASE_FONT().pointSizeF() * 1.75);
    click_through_window(find<QPushButton>(p, QStringLiteral("return_to_exam")));
    key_through_window(p, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(size_now(), 1.0);
    QVERIFY(!find<QPushButton>(p, QStringLiteral("smaller_text"))->isEnabled());
}

// The smallest screen students have (1024 × 576 logical): every tool is there to be clicked.
int main(int argc, char** argv) {
    use_offscreen_screen(1024, 576);
    QApplication app(argc, argv);
    TestExamTools test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_exam_tools.moc"
