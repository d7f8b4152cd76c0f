// My Progress: the fifth row of the subject selection, the chart and the table from a known
// history, the weakest subjects, the empty state, the per-question records of a submission,
// practising mistakes until none are left, and explanations in the score details.

#include "exam/score_details_rows.h"
#include "records/progress_worker.h"
#include "records/question_records.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/window_input.h"
#include "widgets/line_chart.h"
#include "widgets/table_cell.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString STUDENT = QStringLiteral("Ada Obi");

#define CLICK(widget)                  \
    do {                               \
        QWidget* target_ = (widget);   \
        QVERIFY2(target_, #widget);    \
        click_through_window(target_); \
        settle();                      \
    } while (false)

void show_window(PortalFixture& f) {
    f.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window()));
}

// The My Progress button `name`, scrolled into view (on a narrow screen the chart and the
// table stand one under the other, and the rows below them are reached by scrolling).
QPushButton* scrolled_to(QWidget* root, const QString& name) {
    auto* button = find<QPushButton>(root, name);
    auto* canvas = find<QScrollArea>(root, QStringLiteral("my_progress_canvas"));
    if (button && canvas)
        canvas->ensureWidgetVisible(button);
    return button;
}

// Whether every part of My Progress that comes from the database has come.
bool figures_in(QUELVO_PRO* p) {
    const auto labels = p->findChildren<QLabel*>();
    return std::none_of(labels.begin(), labels.end(), [p](const QLabel* label) {
        return label->text() == QStringLiteral("Loading…") && label->isVisibleTo(p);
    });
}

#define WAIT_FOR_FIGURES(p) QTRY_VERIFY_WITH_TIMEOUT(figures_in(p), 10000)

QString next_name() {
    static int n = 0;
    return QString::number(++n);
}

// First column of every row of a statement on a connection of its own.
QStringList sql(const QString& db_path, const QString& statement) {
    QStringList rows;
    const QString name = QStringLiteral("test_reader_%1").arg(next_name());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(db_path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(statement)) {
                while (q.next())
                    rows << q.value(0).toString();
            } else {
                rows << QStringLiteral("error: ") + q.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

LineChart* chart_view(QUELVO_PRO* p) {
    return find<LineChart>(p, QStringLiteral("my_progress_chart"));
}

QStringList shown_series(LineChart* chart) {
    QStringList names;
    for (std::size_t i = 0; i < chart->series().size(); ++i) {
        if (chart->is_shown(i))
            names << chart->series()[i].name;
    }
    return names;
}

QStringList table_row(QTableWidget* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return cells;
}

}  // namespace

class TestMyProgress : public QObject {
    Q_OBJECT
  private slots:
    void fifth_row_opens_the_screen_and_back_returns();
    void chart_and_table_from_a_known_history();
    void weakest_subjects_from_the_records();
    void submission_records_every_question_and_mistakes_are_practised_away();
    void a_held_database_costs_the_student_nothing_and_gets_the_rows_later();
    void my_progress_waits_for_a_held_database_without_a_pause();
    void explanation_in_italics_under_the_correct_answer();
};

void TestMyProgress::fifth_row_opens_the_screen_and_back_returns() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 12}});
    show_window(f);
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    p->show_subject_selection();
    settle();

    auto* real_row = find<QFrame>(p, QStringLiteral("real_exam_row"));
    auto* row = find<QFrame>(p, QStringLiteral("my_progress_row"));
    QVERIFY(real_row && row);
    QVERIFY(row->geometry().top() > real_row->geometry().bottom());
    QStringList texts;
    for (QLabel* label : row->findChildren<QLabel*>())
        texts << label->text();
    QCOMPARE(texts, QStringList({"My Progress:",
                                 "Your scores over time and the questions to practise again."}));
    auto* open = find<QPushButton>(p, QStringLiteral("open_my_progress_button"));
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("Open My Progress"));

    CLICK(open);
    QVERIFY(find<QWidget>(p, QStringLiteral("my_progress_screen")));
    QCOMPARE(find<QLabel>(p, QStringLiteral("my_progress_title"))->text(),
             QStringLiteral("My Progress for ") + STUDENT);
    // No attempts yet: the empty state says what to do, and there is no chart.
    auto* empty = find<QLabel>(p, QStringLiteral("my_progress_empty"));
    QVERIFY(empty);
    QVERIFY(empty->text().startsWith(QStringLiteral("You have no finished exams yet.")));
    QVERIFY(!chart_view(p));

    CLICK(find<QPushButton>(p, QStringLiteral("my_progress_back_button")));
    QVERIFY(!find<QWidget>(p, QStringLiteral("my_progress_screen")));
    QVERIFY(find<QWidget>(p, QStringLiteral("subject_selection_content")));
}

void TestMyProgress::chart_and_table_from_a_known_history() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 12}});
    show_window(f);
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    const struct {
        const char* key;
        double score;
        int day;
    } history[] = {{"Leadership", 40, 1},
                   {"REAL EXAM", 70, 2},
                   {"Leadership", 55, 3},
                   {"Leadership", 72.5, 5},
                   {"REAL EXAM", 50, 6}};
    for (const auto& h : history) {
        f.clock_now = QDateTime(QDate(2026, 3, h.day), QTime(9, 30));
        p->record_exam_result(QString::fromLatin1(h.key), {10, 10, 0, 0, h.score},
                              QStringLiteral("practice"), std::nullopt);
    }
    // Another student's attempt is not shown.
    p->student_name = QStringLiteral("Obi");
    p->record_exam_result(QStringLiteral("Ethics"), {10, 10, 9, 1, 90}, "practice", std::nullopt);
    p->student_name = STUDENT;

    p->show_my_progress();
    settle();
    QVERIFY(!find<QLabel>(p, QStringLiteral("my_progress_empty")));
    LineChart* chart = chart_view(p);
    QVERIFY(chart);
    QVERIFY(chart->isVisible());
    QCOMPARE(shown_series(chart), QStringList({"Leadership", "REAL EXAM"}));
    const auto at = [](int day) { return QDateTime(QDate(2026, 3, day), QTime(9, 30)); };
    const auto& leadership = chart->series()[0].points;
    QCOMPARE(leadership.size(), std::size_t(3));
    QCOMPARE(leadership[0].when, at(1));
    QCOMPARE(leadership[2].value, 72.5);
    QCOMPARE(chart->series()[1].points.size(), std::size_t(2));
    // The dashed line at 50 % and the axis from a day before the first attempt to a day
    // after the last.
    QCOMPARE(chart->reference_y(), chart->position_of({1, 1})->y());
    QCOMPARE(chart->time_span()->first_ms, at(1).addDays(-1).toMSecsSinceEpoch());
    QCOMPARE(chart->time_span()->last_ms, at(6).addDays(1).toMSecsSinceEpoch());

    auto* table = find<QTableWidget>(p, QStringLiteral("my_progress_table"));
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"Exam", "Attempts", "Best", "Last", "Last 5 average", "Trend"}));
    QCOMPARE(table_row(table, 0),
             QStringList({"Leadership", "3", "72.5 %", "72.5 %", "55.8 %", "up"}));
    QCOMPARE(table_row(table, 1),
             QStringList({"REAL EXAM", "2", "70.0 %", "50.0 %", "60.0 %", "down"}));
    QVERIFY(!table->accessibleName().isEmpty());
    // The table is the chart's key: each exam's name carries its line's colour, as drawn.
    const QImage drawn = chart->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QImage swatch = table->item(row, 0)->icon().pixmap(14, 14).toImage();
        QCOMPARE(swatch.pixelColor(7, 7),
                 drawn.pixelColor(chart->position_of({std::size_t(row), 0})->toPoint()));
    }
    QVERIFY(chart->colour_of("Leadership") != chart->colour_of("REAL EXAM"));

    // From the keyboard, the chart reads out its points.
    chart->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(chart);
    QVERIFY(access);
    QCOMPARE(access->role(), QAccessible::Chart);
    QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Chart of your scores over time"));
    QCOMPARE(access->text(QAccessible::Value), QStringLiteral("Leadership, 5 Mar 2026, 72.5 %"));
    key_through_window(chart, Qt::Key_Down);
    QCOMPARE(access->text(QAccessible::Value), QStringLiteral("REAL EXAM, 6 Mar 2026, 50 %"));
    key_through_window(chart, Qt::Key_Home);
    QCOMPARE(access->text(QAccessible::Value), QStringLiteral("REAL EXAM, 2 Mar 2026, 70 %"));

    // One exam at a time, chosen from the keyboard: the other line is hidden and the date
    // axis fits the one shown.
    auto* pick = find<QComboBox>(p, QStringLiteral("my_progress_exam_combobox"));
    QVERIFY(pick);
    QCOMPARE(pick->count(), 3);
    pick->setFocus(Qt::TabFocusReason);
    key_through_window(pick, Qt::Key_Down);
    key_through_window(pick, Qt::Key_Down);
    QCOMPARE(pick->currentText(), QStringLiteral("REAL EXAM"));
    QCOMPARE(shown_series(chart), QStringList({"REAL EXAM"}));
    QCOMPARE(chart->time_span()->first_ms, at(2).addDays(-1).toMSecsSinceEpoch());
    key_through_window(pick, Qt::Key_Home);
    QCOMPARE(pick->currentText(), QStringLiteral("All exams"));
    QCOMPARE(shown_series(chart).size(), 2);
    QCOMPARE(chart->time_span()->first_ms, at(1).addDays(-1).toMSecsSinceEpoch());

    // The table is reached from the keyboard and walks its cells.
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentCell(0, 0);
    key_through_window(table, Qt::Key_Down);
    QCOMPARE(table->currentRow(), 1);
}

void TestMyProgress::weakest_subjects_from_the_records() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 12}});
    show_window(f);
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    p->record_exam_result(QStringLiteral("Simulation Exam"), {10, 10, 5, 5, 50},
                          QStringLiteral("simulation"), std::nullopt);
    ProgressWorker* worker = p->_progress_worker();
    QVERIFY(worker);
    // answered, right: Ethics 9 answered (under the floor), Leadership 10 with 3 right,
    // Code of Conduct 20 with 15 right; practice answers count for nothing.
    const auto add = [&](const QString& subject, const QString& mode, int answered, int right) {
        QuestionList questions;
        std::vector<QString> answers;
        for (int i = 0; i < answered; ++i) {
            QuestionItem q;
            q.question = subject + QString::number(i);
            q.options = {"1", "2", "3", "4"};
            q.correct = QStringLiteral("A");
            questions.push_back(q);
            answers.push_back(i < right ? QStringLiteral("A") : QStringLiteral("B"));
        }
        const AttemptHeader header{
            STUDENT, QStringLiteral("Simulation Exam"), mode, subject, f.clock_now, 1};
        bool written = false;
        QVERIFY(worker->run([&](ProgressDb& db) {
            written = write_question_records(db, records_of_attempt(header, questions, answers));
        }));
        QVERIFY(written);
    };
    add(QStringLiteral("Ethics"), QStringLiteral("simulation"), 9, 0);
    add(QStringLiteral("Leadership"), QStringLiteral("real"), 10, 3);
    add(QStringLiteral("Code of Conduct"), QStringLiteral("simulation"), 20, 15);
    add(QStringLiteral("Current Affairs"), QStringLiteral("practice"), 30, 0);

    p->show_my_progress();
    settle();
    WAIT_FOR_FIGURES(p);
    auto* first = find<QLabel>(p, QStringLiteral("weak_subject_1"));
    auto* second = find<QLabel>(p, QStringLiteral("weak_subject_2"));
    QVERIFY(first && second);
    QCOMPARE(first->text(), QStringLiteral("1. Leadership: 30.0 % right of 10 answered"));
    QCOMPARE(second->text(), QStringLiteral("2. Code of Conduct: 75.0 % right of 20 answered"));
    QVERIFY(!find<QLabel>(p, QStringLiteral("weak_subject_3")));
    QCOMPARE(find<QPushButton>(p, QStringLiteral("practise_weak_1"))->accessibleName(),
             QStringLiteral("Practise my mistakes: Leadership"));
}

// Answers the shown question with the option of `letter` (a click through the window).
static void answer(QUELVO_PRO* p, int letter) {
    QRadioButton* option = p->_exam_screen->option_rbs.at(static_cast<std::size_t>(letter)).data();
    QVERIFY(option);
    click_through_window(option);
    settle();
}

// "Submit", No to reviewing, Yes to the final confirmation and Yes to submitting.
static void submit(PortalFixture& f) {
    f.boxes().answers = {false, true, true};
    click_through_window(find_button(f.portal(), QStringLiteral("Submit")));
    settle();
    QVERIFY(find<QWidget>(f.portal(), QStringLiteral("results_screen")));
}

void TestMyProgress::submission_records_every_question_and_mistakes_are_practised_away() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 100}});
    show_window(f);
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    p->load_questions_for_subject(QStringLiteral("Leadership"));
    settle();
    QCOMPARE(p->sitting().questions.at("Leadership").size(), std::size_t(100));
    // Questions 1 and 2 right and 3 wrong from the window; 4 to 8 unanswered; the others
    // given right beforehand.
    const QuestionList first_set = p->sitting().questions.at("Leadership");
    const auto letter_of = [](const QuestionItem& q) { return q.correct.at(0).unicode() - u'A'; };
    for (std::size_t i = 8; i < first_set.size(); ++i)
        p->sitting().answers["Leadership"][i] = first_set[i].correct;
    answer(p, letter_of(first_set[0]));
    CLICK(find_button(p, QStringLiteral("Next Page")));
    answer(p, letter_of(first_set[1]));
    CLICK(find_button(p, QStringLiteral("Next Page")));
    answer(p, (letter_of(first_set[2]) + 1) % 4);
    submit(f);
    p->_progress_worker()->wait_idle();  // the rows are written on the database's thread

    const QString db_path = QDir(f.stats_dir()).filePath(ProgressDb::FILE_NAME);
    QCOMPARE(sql(db_path, "SELECT count(*) FROM question_record"), QStringList{"100"});
    QCOMPARE(sql(db_path,
                 "SELECT DISTINCT student || '|' || exam_key || '|' || mode || '|' || "
                 "subject || '|' || attempt_number || '|' || taken_at "
                 "FROM question_record"),
             QStringList{"Ada Obi|Leadership|practice|Leadership|1|2026-03-07T14:05:09"});
    QCOMPARE(sql(db_path, "SELECT count(*) FROM question_record WHERE answer = ''"),
             QStringList{"5"});

    // My Progress from the results: Restart Exam, then the fifth row.
    CLICK(find_button(p, QStringLiteral("Restart Exam")));
    CLICK(find<QPushButton>(p, QStringLiteral("open_my_progress_button")));
    WAIT_FOR_FIGURES(p);
    auto* subjects = find<QComboBox>(p, QStringLiteral("mistakes_subject_combobox"));
    QVERIFY(subjects);
    QCOMPARE(subjects->currentText(), QStringLiteral("Leadership"));
    QCOMPARE(find<QLabel>(p, QStringLiteral("mistakes_count_label"))->text(),
             QStringLiteral("6 questions to practise again"));
    CLICK(scrolled_to(p, QStringLiteral("practise_mistakes_button")));

    // The whole exam road, under its own key, with exactly the six missed questions.
    const QString key = QStringLiteral("Leadership – Mistakes");
    QTRY_COMPARE(p->sitting().current_subject, std::optional<QString>(key));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("practice"));
    QCOMPARE(p->sitting().current_attempt_number, 1);
    QSet<QString> missed;
    for (int i = 2; i < 8; ++i)
        missed.insert(first_set[static_cast<std::size_t>(i)].question);
    QSet<QString> asked;
    for (const QuestionItem& q : p->sitting().questions.at(key))
        asked.insert(q.question);
    QCOMPARE(asked, missed);
    QVERIFY(find_button(p, QStringLiteral("Submit")));

    // Right twice in a row, in two attempts, and nothing is left to practise.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            CLICK(find_button(p, QStringLiteral("Restart Exam")));
            CLICK(find<QPushButton>(p, QStringLiteral("open_my_progress_button")));
            CLICK(scrolled_to(p, QStringLiteral("practise_mistakes_button")));
            QTRY_VERIFY(find_button(p, QStringLiteral("Submit")));
            QCOMPARE(p->sitting().current_attempt_number, 2);
        }
        const QuestionList set = p->sitting().questions.at(key);
        QCOMPARE(set.size(), std::size_t(6));
        for (std::size_t i = 0; i < set.size(); ++i) {
            answer(p, letter_of(set[i]));
            if (i + 1 < set.size())
                CLICK(find_button(p, QStringLiteral("Next Page")));
        }
        submit(f);
    }
    p->_progress_worker()->wait_idle();
    QCOMPARE(sql(db_path, "SELECT count(*) FROM question_record WHERE exam_key = '" + key +
                              "' AND subject = 'Leadership'"),
             QStringList{"12"});
    CLICK(find_button(p, QStringLiteral("Restart Exam")));
    CLICK(find<QPushButton>(p, QStringLiteral("open_my_progress_button")));
    WAIT_FOR_FIGURES(p);
    QCOMPARE(find<QLabel>(p, QStringLiteral("mistakes_count_label"))->text(),
             QStringLiteral("0 questions to practise again"));
    // The Mistakes exam has its own line and row.
    auto* table = find<QTableWidget>(p, QStringLiteral("my_progress_table"));
    QVERIFY(table);
    QCOMPARE(table_row(table, 1), QStringList({key, "2", "100.0 %", "100.0 %", "100.0 %", "flat"}));
    // With nothing to practise the button is off: a click does nothing.
    auto* practise = scrolled_to(p, QStringLiteral("practise_mistakes_button"));
    QVERIFY(!practise->isEnabled());
    f.boxes().clear();
    CLICK(practise);
    QTest::qWait(50);
    QVERIFY(f.boxes().shown.empty());
    QVERIFY(find<QWidget>(p, QStringLiteral("my_progress_screen")));
    // Asked all the same (the list was read before the last answers), it says so.
    p->practise_mistakes(QStringLiteral("Leadership"));
    QTRY_COMPARE(f.boxes().shown.size(), std::size_t(1));
    QCOMPARE(f.boxes().last().kind, QStringLiteral("info"));
    QCOMPARE(f.boxes().last().title, QStringLiteral("No Mistakes"));
    QCOMPARE(f.boxes().last().text,
             QStringLiteral("You have no questions of Leadership left to practise again."));
    QVERIFY(find<QWidget>(p, QStringLiteral("my_progress_screen")));
}

// Another program (a database browser, a backup) holds the database while the student
// submits: the event loop never stalls, the results come at once with nothing to report, and
// the rows are written once the database is free.
void TestMyProgress::a_held_database_costs_the_student_nothing_and_gets_the_rows_later() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 4}});
    show_window(f);
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    QVERIFY(p->_progress_worker());  // made and opened, as at an earlier submission
    const QString db_path = QDir(f.stats_dir()).filePath(ProgressDb::FILE_NAME);
    QProcess locker;
    locker.start(QStringLiteral(QUELVO_DB_LOCKER), {db_path, QStringLiteral("6000")});
    QVERIFY(locker.waitForStarted());
    QVERIFY(locker.waitForReadyRead(10000));
    QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));

    // The longest pause of the event loop from here on.
    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    since_tick.start();
    ticks.start();

    p->load_questions_for_subject(QStringLiteral("Leadership"));
    settle();
    const qsizetype before = f.console_lines.size();
    answer(p, 1);
    submit(f);
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    auto* status = find<QLabel>(p, QStringLiteral("save_status"));
    QVERIFY(status && status->isHidden());  // the statistics file has it: nothing to say
    QTest::qWait(1000);
    ticks.stop();
    QVERIFY2(longest_gap < 1000, qPrintable(QString::number(longest_gap)));
    QCOMPARE(sql(db_path, "SELECT count(*) FROM question_record"), QStringList{"0"});

    QVERIFY(locker.waitForFinished(20000));
    QVERIFY(p->_progress_worker()->wait_idle(20000));
    QCOMPARE(sql(db_path, "SELECT count(*) FROM question_record"), QStringList{"4"});
    // The console has the held database once, and no failure.
    const QStringList lines = f.console_lines.mid(before);
    QVERIFY2(lines.filter(QStringLiteral("[ERROR]")).isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(p->_get_attempt_info(QStringLiteral("Leadership")).attempts, 1);
}

// The student opens My Progress while another program holds a database that this version has
// to bring up to date first: the screen stands at once with its chart, the database's parts
// say "Loading…" and fill in when the lock goes; "Practise my mistakes" pressed meanwhile
// starts its exam then. The event loop never pauses for it.
void TestMyProgress::my_progress_waits_for_a_held_database_without_a_pause() {
    PortalFixture f({{QStringLiteral("Leadership.json"), 12}});
    QUELVO_PRO* p = f.portal();
    // Kept by an earlier version, one schema step behind: three questions answered wrong.
    // (Written before the portal's first event, which opens its database.)
    {
        std::vector<SchemaStep> older = progress_schema_steps();
        older.pop_back();
        QVERIFY(QDir().mkpath(f.stats_dir()));
        ProgressDb db(
            f.stats_dir(), [&] { return f.clock_now; }, [](const QString&) {}, older);
        QVERIFY(db.open());
        QuestionList wrong;
        for (const QuestionItem& q : *find_subject(p->full_question_bank, "Leadership")) {
            if (wrong.size() < 3)
                wrong.push_back(q);
        }
        const AttemptHeader header{STUDENT,      QStringLiteral("Simulation Exam"),
                                   "simulation", QStringLiteral("Leadership"),
                                   f.clock_now,  1};
        QVERIFY(write_question_records(db, records_of_attempt(header, wrong, {"", "", ""})));
    }
    const QString db_path = QDir(f.stats_dir()).filePath(ProgressDb::FILE_NAME);
    QProcess locker;
    locker.start(QStringLiteral(QUELVO_DB_LOCKER), {db_path, QStringLiteral("2500")});
    QVERIFY(locker.waitForStarted());
    QVERIFY(locker.waitForReadyRead(10000));
    QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));
    show_window(f);
    p->student_name = STUDENT;
    p->record_exam_result(QStringLiteral("Leadership"), {12, 12, 6, 6, 50},
                          QStringLiteral("practice"), std::nullopt);

    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout,
                     [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    since_tick.start();
    ticks.start();

    p->show_my_progress();
    settle();
    QVERIFY(chart_view(p));  // from the statistics file, at once
    QVERIFY(find<QLabel>(p, QStringLiteral("my_progress_loading")));
    QCOMPARE(find<QLabel>(p, QStringLiteral("mistakes_count_label"))->text(),
             QStringLiteral("Loading…"));
    CLICK(scrolled_to(p, QStringLiteral("practise_mistakes_button")));
    QTest::qWait(300);
    QVERIFY(locker.state() == QProcess::Running);
    QVERIFY(!figures_in(p));
    QVERIFY(find<QWidget>(p, QStringLiteral("my_progress_screen")));

    // The lock goes: the figures come, then the exam of the three questions.
    QTRY_VERIFY_WITH_TIMEOUT(
        p->sitting().current_subject == QStringLiteral("Leadership – Mistakes"), 15000);
    ticks.stop();
    QVERIFY(locker.state() == QProcess::NotRunning || locker.waitForFinished(5000));
    QVERIFY2(longest_gap < 100, qPrintable(QString::number(longest_gap)));
    QCOMPARE(p->sitting().questions.at("Leadership – Mistakes").size(), std::size_t(3));
    QVERIFY(f.boxes().shown.empty());
}

void TestMyProgress::explanation_in_italics_under_the_correct_answer() {
    PortalFixture f;
    show_window(f);
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    QuestionList list(2);
    for (int i = 0; i < 2; ++i) {
        list[i].question = QStringLiteral("Question %1?").arg(i + 1);
        list[i].options = {"North", "South", "East", "West"};
        list[i].correct = QStringLiteral("C");
    }
    list[0].explanation = QStringLiteral("The sun rises in the east.");
    SittingStart start{QStringLiteral("Leadership"), QStringLiteral("practice"), list};
    start.answers = {"A", ""};
    p->sitting().begin(std::move(start));
    p->show_score_details();
    settle();
    auto* table = find<QTableView>(p, QStringLiteral("score_details_table"));
    QVERIFY(table);
    const QModelIndex with = table->model()->index(0, 3);
    const QModelIndex without = table->model()->index(1, 3);
    QCOMPARE(with.data().toString(), QStringLiteral("East\nThe sun rises in the east."));
    QCOMPARE(with.data(ScoreDetailsModel::ITALIC_FROM_ROLE).toInt(), 5);
    QCOMPARE(without.data().toString(), QStringLiteral("East"));
    QCOMPARE(without.data(ScoreDetailsModel::ITALIC_FROM_ROLE).toInt(), -1);
    // The note makes the row taller than a one-line row.
    QTRY_VERIFY(table->rowHeight(0) > table->rowHeight(1));
}

QTEST_MAIN(TestMyProgress)
#include "test_my_progress.moc"
