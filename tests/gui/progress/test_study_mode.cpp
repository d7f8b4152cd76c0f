// Study mode and the review: checking by click and by Enter, the answer locked with its marks
// and explanation, no countdown, nothing in the statistics file and the per-question records
// kept; "Review due" and "Start review" from the schedule, the hard questions, and the exam
// date with the run-up figures on My Progress.

#include "portal/subject_selection_screen.h"
#include "records/progress_worker.h"
#include "records/question_records.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/window_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString STUDENT = QStringLiteral("Ada Obi");
const QString SUBJECT = QStringLiteral("Leadership");

#define CLICK(widget)                  \
    do {                               \
        QWidget* target_ = (widget);   \
        QVERIFY2(target_, #widget);    \
        click_through_window(target_); \
        settle();                      \
    } while (false)

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// First column of every row of a statement on a connection of its own.
QStringList sql(const QString& db_path, const QString& statement) {
    static int n = 0;
    QStringList rows;
    const QString name = QStringLiteral("study_reader_%1").arg(++n);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(db_path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(statement)) {
                while (q.next())
                    rows << q.value(0).toString();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

QString letter_at(int i) {
    return QString(QChar(u'A' + i));
}

int index_of(const QString& letter) {
    return letter.at(0).unicode() - u'A';
}

// Writes one sitting's records of `questions` at `when`: the first `wrong` answered wrong.
bool write_sitting(QUELVO_PRO* p, const QuestionList& questions, int wrong, const QDateTime& when,
                   const QString& mode = QStringLiteral("practice")) {
    std::vector<QString> given;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const int right = index_of(questions[i].correct);
        given.push_back(letter_at(static_cast<int>(i) < wrong ? (right + 1) % 4 : right));
    }
    const AttemptHeader header{STUDENT, SUBJECT, mode, SUBJECT, when, 1};
    bool written = false;
    const bool ran = p->_progress_worker()->run([&](ProgressDb& db) {
        written = write_question_records(db, records_of_attempt(header, questions, given));
    });
    return ran && written;
}

}  // namespace

class TestStudyMode : public QObject {
    Q_OBJECT
  private slots:
    void a_study_sitting_checks_locks_explains_and_keeps_no_statistics();
    void review_due_hard_questions_and_the_exam_date();
    void leaving_a_study_sitting_keeps_what_was_checked();
};

void TestStudyMode::a_study_sitting_checks_locks_explains_and_keeps_no_statistics() {
    PortalFixture f({{SUBJECT + QStringLiteral(".json"), 12}});
    f.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window()));
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    // One exam attempt before: the statistics file exists, and must not change.
    p->record_exam_result(SUBJECT, {12, 12, 6, 6, 50}, QStringLiteral("practice"), std::nullopt);
    const QString stats = QDir(f.stats_dir()).filePath(QStringLiteral("quelvo_stats.json"));
    const QByteArray stats_before = file_bytes(stats);
    QVERIFY(stats_before != "(none)");

    p->show_subject_selection();
    settle();
    CLICK(find<QCheckBox>(p, QStringLiteral("study_mode_check")));
    QVERIFY(p->study_mode_chosen);
    const bool general = p->all_general_subjects.contains(SUBJECT);
    QComboBox* combo = general ? p->subject_selection_screen()->general_combobox.data()
                               : p->subject_selection_screen()->prof_combobox.data();
    combo->setCurrentText(SUBJECT);
    CLICK(find<QPushButton>(p, general ? QStringLiteral("start_general_button")
                                       : QStringLiteral("start_profession_button")));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("study"));
    auto* clock = find<QLabel>(p, QStringLiteral("timer_label"));
    QVERIFY(clock && clock->text().startsWith(QStringLiteral("Time spent: 00:00:0")));
    QVERIFY(!p->remaining_seconds());  // no countdown, so no time-up

    // An explanation for the first question.
    QuestionList& set = p->sitting().questions.at(SUBJECT);
    const QString set_size = QString::number(set.size());  // the 12 and the first 4 again
    set[0].explanation = QStringLiteral("Because the first rule says so.");
    p->load_question(0);
    settle();
    auto* check = find<QPushButton>(p, QStringLiteral("study_check_button"));
    auto* explanation = find<QLabel>(p, QStringLiteral("study_explanation_label"));
    auto* verdict = find<QLabel>(p, QStringLiteral("study_verdict_label"));
    QVERIFY(check && explanation && verdict);
    QVERIFY(!explanation->isVisible() && !verdict->isVisible());

    // 1: right, checked by a click.
    const int right0 = index_of(set[0].correct);
    CLICK(p->_exam_screen->option_rbs.at(right0).data());
    CLICK(check);
    QVERIFY(p->_exam_screen->option_rbs.at(right0)->text().startsWith(QStringLiteral("✓ ")));
    QVERIFY(verdict->isVisible());
    QVERIFY(verdict->text().startsWith(QStringLiteral("✓ Right")));
    QVERIFY(explanation->isVisible());
    QCOMPARE(explanation->text(), QStringLiteral("Explanation: Because the first rule says so."));
    // Locked: neither a click nor a letter key changes the answer.
    const int other = (right0 + 1) % 4;
    click_through_window(p->_exam_screen->option_rbs.at(other).data());
    key_through_window(p->_exam_screen->option_rbs.at(other).data(), Qt::Key(Qt::Key_A + other));
    settle();
    QCOMPARE(p->sitting().answers.at(SUBJECT)[0], set[0].correct);
    QVERIFY(!check->isEnabled());

    // 2: wrong, checked by Enter; the right option and the wrong choice are marked by sign,
    // not by colour alone; no explanation given, none shown.
    CLICK(find<QPushButton>(p, QStringLiteral("study_next_button")));
    QCOMPARE(p->sitting().current_question_index, 1);
    QVERIFY(!verdict->isVisible());
    const int right1 = index_of(set[1].correct);
    const int wrong1 = (right1 + 2) % 4;
    CLICK(p->_exam_screen->option_rbs.at(wrong1).data());
    key_through_window(p->_exam_screen->option_rbs.at(wrong1).data(), Qt::Key_Return);
    settle();
    QVERIFY(p->_exam_screen->option_rbs.at(right1)->text().startsWith(QStringLiteral("✓ ")));
    QVERIFY(p->_exam_screen->option_rbs.at(wrong1)->text().startsWith(QStringLiteral("✗ ")));
    QCOMPARE(p->_exam_screen->option_rbs.at(wrong1)->accessibleDescription(),
             QStringLiteral("your answer, wrong"));
    QCOMPARE(verdict->text(), QStringLiteral("✗ Wrong: the answer is %1, not %2.")
                                  .arg(set[1].correct, letter_at(wrong1)));
    QVERIFY(!explanation->isVisible());
    QVERIFY(!p->_exam_screen->option_rbs.at(right1)->isEnabled());
    // Back to the first: still checked and marked.
    CLICK(find<QPushButton>(p, QStringLiteral("previous_button")));
    QVERIFY(p->_exam_screen->option_rbs.at(right0)->text().startsWith(QStringLiteral("✓ ")));
    QVERIFY(!p->_exam_screen->option_rbs.at(other)->isEnabled());

    // The end: the results screen as after an exam, and the details.
    f.boxes().answers = {false, true, true};
    CLICK(find<QPushButton>(p, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    CLICK(find_button(p, QStringLiteral("Review Results")));
    QVERIFY(find<QWidget>(p, QStringLiteral("score_details_screen")));

    // Not an exam attempt: the statistics file is as it was; every answer is a record.
    QVERIFY(p->_progress_worker()->wait_idle(10000));
    QCOMPARE(file_bytes(stats), stats_before);
    const QString db = QDir(f.stats_dir()).filePath(ProgressDb::FILE_NAME);
    QCOMPARE(sql(db, "SELECT count(*) FROM question_record WHERE mode = 'study'"),
             QStringList{set_size});
    QCOMPARE(sql(db, "SELECT count(*) FROM question_record WHERE mode = 'study' AND answer <> ''"),
             QStringList{"2"});
    QCOMPARE(sql(db, "SELECT count(*) FROM question_memory"), QStringList{"12"});
    QCOMPARE(p->_get_attempt_info(SUBJECT).attempts, 1);

    // My Progress lists it apart from the exams.
    p->show_my_progress();
    settle();
    QTRY_VERIFY(find<QLabel>(p, QStringLiteral("study_sitting_1")));
    QCOMPARE(find<QLabel>(p, QStringLiteral("study_sitting_1"))->text(),
             QStringLiteral("2026-03-07 14:05  Leadership: 1 right of ") + set_size);
}

void TestStudyMode::review_due_hard_questions_and_the_exam_date() {
    PortalFixture f({{SUBJECT + QStringLiteral(".json"), 12}});
    f.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window()));
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    const QuestionList& bank = *find_subject(p->full_question_bank, SUBJECT);
    // Questions 1-3 wrong two days ago (due again the day after); 4-8 right today (due in
    // some days); question 1 wrong three times more before that: a hard question.
    const QDateTime today = f.clock_now;
    const QuestionList first(bank.begin(), bank.begin() + 1);
    for (int day = 10; day > 4; day -= 2)
        QVERIFY(write_sitting(p, first, 1, today.addDays(-day)));
    QVERIFY(write_sitting(p, QuestionList(bank.begin(), bank.begin() + 3), 3, today.addDays(-2)));
    QVERIFY(write_sitting(p, QuestionList(bank.begin() + 3, bank.begin() + 8), 0, today));

    p->show_subject_selection();
    settle();
    auto* due = find<QLabel>(p, QStringLiteral("review_due_label"));
    QVERIFY(due);
    QTRY_VERIFY(due->isVisible());
    QCOMPARE(due->text(), QStringLiteral("Review due: 3 questions"));
    CLICK(find<QPushButton>(p, QStringLiteral("start_review_button")));
    QTRY_COMPARE(p->sitting().current_subject, std::optional<QString>(QStringLiteral("Review")));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("study"));
    QSet<QString> asked;
    for (const QuestionItem& q : p->sitting().questions.at(QStringLiteral("Review"))) {
        asked.insert(q.question);
        QCOMPARE(q.source_subject, std::optional<QString>(SUBJECT));
    }
    QCOMPARE(asked, QSet<QString>({bank[0].question, bank[1].question, bank[2].question}));
    QVERIFY(find<QPushButton>(p, QStringLiteral("study_check_button")));

    // My Progress: the hard question with its answer, and the exam date.
    p->show_my_progress();
    settle();
    QTRY_VERIFY(find<QLabel>(p, QStringLiteral("hard_question_1")));
    QVERIFY(find<QLabel>(p, QStringLiteral("hard_question_1"))
                ->text()
                .startsWith(QStringLiteral("1. ") + bank[0].question));
    QVERIFY(!find<QLabel>(p, QStringLiteral("hard_question_2")));
    QCOMPARE(find<QLabel>(p, QStringLiteral("review_due_label"))->text(),
             QStringLiteral("Review due: 3 questions"));
    auto* date = find<QDateEdit>(p, QStringLiteral("exam_date_edit"));
    QVERIFY(date);
    QTRY_VERIFY(date->isEnabled());
    date->setDate(today.date().addDays(2));
    auto* canvas = find<QScrollArea>(p, QStringLiteral("my_progress_canvas"));
    auto* set = find<QPushButton>(p, QStringLiteral("set_exam_date_button"));
    canvas->ensureWidgetVisible(set);
    CLICK(set);
    auto* outlook = find<QLabel>(p, QStringLiteral("exam_outlook_label"));
    QVERIFY(outlook);
    // The five answered right today hold for more than the two days left; the three missed
    // do not.
    QTRY_COMPARE(outlook->text(), QStringLiteral("2 days to your exam — 5 questions learned of 8"));

    // Kept: a new showing reads it back.
    p->show_my_progress();
    settle();
    auto* again = find<QDateEdit>(p, QStringLiteral("exam_date_edit"));
    QTRY_VERIFY(again && again->isEnabled());
    QCOMPARE(again->date(), today.date().addDays(2));
    QTRY_VERIFY(find<QLabel>(p, QStringLiteral("exam_outlook_label"))->isVisible());
}

// There is no sitting file to resume a study sitting from: closing says so honestly, and the
// answers checked so far are kept.
void TestStudyMode::leaving_a_study_sitting_keeps_what_was_checked() {
    PortalFixture f({{SUBJECT + QStringLiteral(".json"), 12}});
    f.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window()));
    QUELVO_PRO* p = f.portal();
    p->student_name = STUDENT;
    p->_start_study_sitting(SUBJECT, *find_subject(p->full_question_bank, SUBJECT));
    settle();
    CLICK(p->_exam_screen->option_rbs.at(1).data());
    CLICK(find<QPushButton>(p, QStringLiteral("study_check_button")));
    CLICK(find<QPushButton>(p, QStringLiteral("study_next_button")));
    CLICK(p->_exam_screen->option_rbs.at(2).data());  // chosen, not checked: not kept
    p->show_review_answers();
    settle();

    f.boxes().answers = {true};
    f.window()->windowHandle()->close();
    settle();
    QCOMPARE(f.boxes().last().title, QStringLiteral("Leave Study Mode"));
    QCOMPARE(f.boxes().last().text, QStringLiteral("Leave the study sitting? The answers you "
                                                   "have checked are kept for My Progress."));
    QVERIFY(p->_progress_worker()->wait_idle(10000));
    const QString db = QDir(f.stats_dir()).filePath(ProgressDb::FILE_NAME);
    QCOMPARE(sql(db, "SELECT mode || ' ' || answer FROM question_record"), QStringList{"study B"});
    QVERIFY(QDir(f.stats_dir()).entryList({"quelvo_stats.json"}).isEmpty());
}

QTEST_MAIN(TestStudyMode)
#include "test_study_mode.moc"
