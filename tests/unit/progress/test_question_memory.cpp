// The memory of each question, kept with the per-question records, and the review schedule:
// due questions on a given day, leeches and the run-up to an exam date.

#include "progress_test_support.h"
#include "records/fsrs.h"
#include "records/question_memory.h"
#include "records/question_records.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <tuple>

namespace quelvo {
namespace {

using testing::ProgressFolder;
using testing::sql_rows;

const QString STUDENT = QStringLiteral("Ada");
const QDate DAY_0(2026, 3, 2);

// When a sitting `day` days after DAY_0 is submitted.
QDateTime at(int day, int hour = 10) {
    return QDateTime(DAY_0.addDays(day), QTime(hour, 0));
}

// One row per entry of `answers`: question id, then the answer given ("A" is right, "" none).
std::vector<QuestionRecord> sitting(int day,
                                    const std::vector<std::pair<QString, QString>>& answers,
                                    const QString& student = STUDENT) {
    std::vector<QuestionRecord> rows;
    for (const auto& [id, answer] : answers) {
        QuestionRecord row;
        row.student = student;
        row.exam_key = QStringLiteral("Leadership");
        row.mode = QStringLiteral("practice");
        row.subject = QStringLiteral("Leadership");
        row.question_id = id;
        row.answer = answer;
        row.correct = QStringLiteral("A");
        row.taken_at = at(day);
        row.attempt_number = 1;
        rows.push_back(row);
    }
    return rows;
}

class QuestionMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = folder.make_db();
        ASSERT_TRUE(db->open());
    }
    void sit(int day, const std::vector<std::pair<QString, QString>>& answers,
             std::optional<qint64> attempt_id = {}) {
        QString why;
        ASSERT_TRUE(write_question_records(*db, sitting(day, answers), &why, attempt_id))
            << why.toStdString();
    }
    int due_on(int day) {
        const std::optional<int> n = due_count(*db, STUDENT, at(day, 8));
        EXPECT_TRUE(n.has_value());
        return n.value_or(-1);
    }
    QStringList due_ids(int day, int limit = 50) {
        const std::optional<std::vector<DueQuestion>> due =
            due_questions(*db, STUDENT, at(day, 8), limit);
        EXPECT_TRUE(due.has_value());
        QStringList ids;
        for (const DueQuestion& q : due.value_or(std::vector<DueQuestion>{}))
            ids << q.question_id;
        return ids;
    }

    ProgressFolder folder;
    std::unique_ptr<ProgressDb> db;
};

TEST_F(QuestionMemoryTest, AnAttemptWrittenTwiceReviewsItsQuestionsOnce) {
    sit(0, {{"q1", "A"}, {"q2", "B"}, {"q3", ""}}, 41);
    sit(0, {{"q1", "A"}, {"q2", "B"}, {"q3", ""}}, 41);
    const std::optional<QuestionMemory> q1 = question_memory(*db, STUDENT, "q1");
    ASSERT_TRUE(q1);
    EXPECT_EQ(q1->reps, 1);
    EXPECT_EQ(q1->lapses, 0);
    EXPECT_NEAR(q1->stability, 3.173, 1e-9);  // a first Good
    EXPECT_EQ(q1->due, DAY_0.addDays(3));
    EXPECT_EQ(q1->last_review, at(0));
    // Wrong and unanswered are both Again: due the next day.
    for (const char* id : {"q2", "q3"}) {
        const std::optional<QuestionMemory> q = question_memory(*db, STUDENT, id);
        ASSERT_TRUE(q) << id;
        EXPECT_EQ(q->reps, 1);
        EXPECT_EQ(q->lapses, 1);
        EXPECT_NEAR(q->stability, 0.40255, 1e-9);
        EXPECT_EQ(q->due, DAY_0.addDays(1));
    }
    EXPECT_FALSE(question_memory(*db, QStringLiteral("Bea"), "q1"));
}

TEST_F(QuestionMemoryTest, OnlyTheFirstAnswerOfAQuestionInASittingCounts) {
    // The same question twice in one sitting (first wrong, then right), then again the same
    // day in a second sitting: the short-term rule.
    sit(0, {{"q1", "C"}, {"q1", "A"}});
    std::optional<QuestionMemory> q1 = question_memory(*db, STUDENT, "q1");
    ASSERT_TRUE(q1);
    EXPECT_EQ(q1->reps, 1);
    EXPECT_EQ(q1->lapses, 1);
    sit(0, {{"q1", "A"}});
    q1 = question_memory(*db, STUDENT, "q1");
    ASSERT_TRUE(q1);
    EXPECT_EQ(q1->reps, 2);
    EXPECT_NEAR(q1->stability, 0.40255 * 1.407768, 1e-5);  // S e^(w17 w18) for Good
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT count(*) FROM question_record")),
              QStringList{QStringLiteral("3")});
}

TEST_F(QuestionMemoryTest, AFailedMemoryUpdateLeavesNoRecordOfTheAttempt) {
    // The memory is written in the records' transaction: when it cannot be written, neither
    // the rows nor the mark of the attempt stay.
    QSqlQuery trigger(db->database());
    ASSERT_TRUE(
        trigger.exec(QStringLiteral("CREATE TRIGGER no_memory BEFORE INSERT ON question_memory"
                                    " BEGIN SELECT RAISE(ABORT, 'memory refused'); END")));
    QString why;
    EXPECT_FALSE(write_question_records(*db, sitting(0, {{"q1", "A"}}), &why, 7));
    EXPECT_TRUE(why.contains(QStringLiteral("memory refused"))) << why.toStdString();
    EXPECT_EQ(attempt_recorded(*db, 7), std::optional<bool>(false));
    db.reset();
    EXPECT_EQ(
        sql_rows(folder.db_path(), QStringLiteral("SELECT (SELECT count(*) FROM question_record) ||"
                                                  " (SELECT count(*) FROM question_state) ||"
                                                  " (SELECT count(*) FROM question_memory)")),
        QStringList{QStringLiteral("000")});
}

TEST_F(QuestionMemoryTest, DueCountsAfterOneThreeAndTenDays) {
    // Day 0: three right (S 3.17, due on day 3), two wrong (S 0.40, due on day 1).
    sit(0, {{"r1", "A"}, {"r2", "A"}, {"r3", "A"}, {"w1", "B"}, {"w2", ""}});
    EXPECT_EQ(due_on(0), 0);
    EXPECT_EQ(due_on(1), 2);
    EXPECT_EQ(due_on(2), 2);
    EXPECT_EQ(due_on(3), 5);
    // The most overdue first, at most the limit.
    EXPECT_EQ(due_ids(3), QStringList({"w1", "w2", "r1", "r2", "r3"}));
    EXPECT_EQ(due_ids(3, 3), QStringList({"w1", "w2", "r1"}));
    EXPECT_EQ(due_on(10), 5);

    // Day 3: all right. r1..r3 grow to S 10.7 (due on day 14), w1 and w2 to S 4.4 (day 7).
    sit(3, {{"r1", "A"}, {"r2", "A"}, {"r3", "A"}, {"w1", "A"}, {"w2", "A"}});
    EXPECT_EQ(due_on(3), 0);
    EXPECT_EQ(due_on(6), 0);
    EXPECT_EQ(due_on(7), 2);
    EXPECT_EQ(due_on(10), 2);
    EXPECT_EQ(due_on(13), 2);
    EXPECT_EQ(due_on(14), 5);
    // Another student's schedule is their own.
    EXPECT_EQ(due_count(*db, QStringLiteral("Bea"), at(14)), std::optional<int>(0));
}

TEST_F(QuestionMemoryTest, AQuestionIsALeechAfterFourLapses) {
    // Wrong on days 0, 1, 2 (right on day 3 in between), and the fourth time on day 5.
    const char* answers[] = {"B", "C", "", "A", "D"};
    const int days[] = {0, 1, 2, 3, 5};
    for (int i = 0; i < 5; ++i) {
        sit(days[i], {{"hard", answers[i]}, {"easy", "A"}});
        const std::vector<Leech> found = leeches(*db, STUDENT).value();
        if (i < 4) {
            EXPECT_TRUE(found.empty()) << i;
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].question_id, QStringLiteral("hard"));
            EXPECT_EQ(found[0].lapses, 4);
        }
    }
    EXPECT_EQ(question_memory(*db, STUDENT, "hard")->reps, 5);
}

TEST_F(QuestionMemoryTest, TheScheduleLeadsUpToTheExamDate) {
    // Right on days 0 and 3: S 10.7, due on day 14 by the memory model.
    sit(0, {{"q1", "A"}});
    sit(3, {{"q1", "A"}});
    ASSERT_EQ(question_memory(*db, STUDENT, "q1")->due, DAY_0.addDays(14));
    EXPECT_EQ(exam_date(*db, STUDENT), std::optional<QDate>(QDate()));

    // An exam on day 16: day 14 is within its last seven days; nothing changes.
    ASSERT_TRUE(set_exam_date(*db, STUDENT, DAY_0.addDays(16)));
    EXPECT_EQ(due_on(13), 0);
    EXPECT_EQ(due_on(14), 1);

    // An exam on day 14 itself: the exam day is not one of the seven days before it.
    ASSERT_TRUE(set_exam_date(*db, STUDENT, DAY_0.addDays(14)));
    EXPECT_EQ(due_on(6), 0);
    EXPECT_EQ(due_on(7), 1);

    // An exam on day 12: the question would not come back before it, so it is due when the
    // last seven days begin (day 5).
    ASSERT_TRUE(set_exam_date(*db, STUDENT, DAY_0.addDays(12)));
    EXPECT_EQ(exam_date(*db, STUDENT), std::optional<QDate>(DAY_0.addDays(12)));
    EXPECT_EQ(due_on(4), 0);
    EXPECT_EQ(due_on(5), 1);
    EXPECT_EQ(due_questions(*db, STUDENT, at(5), 50).value().at(0).due, DAY_0.addDays(5));

    // Reviewed on day 5: S 15.5, due on day 20 by the model, but never after the exam date.
    sit(5, {{"q1", "A"}});
    EXPECT_EQ(question_memory(*db, STUDENT, "q1")->due, DAY_0.addDays(20));
    EXPECT_EQ(due_on(11), 0);
    EXPECT_EQ(due_on(12), 1);
    EXPECT_EQ(due_questions(*db, STUDENT, at(12), 50).value().at(0).due, DAY_0.addDays(12));
    // Once the exam is past, the model's own day holds again.
    EXPECT_EQ(due_on(13), 0);

    // Without the exam date, the model's own day again; another student's date is theirs.
    ASSERT_TRUE(set_exam_date(*db, QStringLiteral("Bea"), DAY_0.addDays(6)));
    ASSERT_TRUE(set_exam_date(*db, STUDENT, QDate()));
    EXPECT_EQ(exam_date(*db, STUDENT), std::optional<QDate>(QDate()));
    EXPECT_EQ(due_on(12), 0);
    EXPECT_EQ(due_on(20), 1);
}

TEST(QuestionMemory, AnswersKeptBeforeTheMemoryAreReplayedWhenTheDatabaseIsUpgraded) {
    // A database of the version before the memory, with two sittings in it: on day 0 q1
    // right, q2 wrong and then right (the same question twice); on day 3 q1 right again.
    ProgressFolder folder;
    const std::vector<SchemaStep>& steps = progress_schema_steps();
    ASSERT_EQ(steps[2].version, 3);
    {
        auto old = folder.make_db({}, {steps[0], steps[1], steps[2]});
        ASSERT_TRUE(old->open());
        ASSERT_TRUE(old->transaction([](QSqlDatabase& c) {
            QSqlQuery insert(c);
            insert.prepare(QStringLiteral(
                "INSERT INTO question_record (student, exam_key, mode, subject, question_id,"
                " answer, correct, taken_at, attempt_number) VALUES (?, 'Leadership',"
                " 'practice', 'Leadership', ?, ?, 'A', ?, ?)"));
            const std::tuple<QString, QString, int> rows[] = {
                {"q1", "A", 0}, {"q2", "B", 0}, {"q2", "A", 0}, {"q1", "A", 3}};
            for (const auto& [id, answer, day] : rows) {
                insert.bindValue(0, STUDENT);
                insert.bindValue(1, id);
                insert.bindValue(2, answer);
                insert.bindValue(3, at(day).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
                insert.bindValue(4, day == 0 ? 1 : 2);
                if (!insert.exec())
                    return false;
            }
            return true;
        }));
    }
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    EXPECT_EQ(db->user_version(), static_cast<int>(steps.size()));
    const std::optional<QuestionMemory> q1 = question_memory(*db, STUDENT, "q1");
    const std::optional<QuestionMemory> q2 = question_memory(*db, STUDENT, "q2");
    ASSERT_TRUE(q1 && q2);
    EXPECT_EQ(q1->reps, 2);
    EXPECT_EQ(q1->last_review, at(3));
    EXPECT_EQ(q1->due, DAY_0.addDays(14));
    EXPECT_EQ(q2->reps, 1);
    EXPECT_EQ(q2->lapses, 1);
    EXPECT_EQ(due_count(*db, STUDENT, at(1)), std::optional<int>(1));
}

TEST_F(QuestionMemoryTest, QuestionsLearnedBeforeTheExam) {
    // Day 0: q1 right (S 3.17), q2 wrong (S 0.40).
    sit(0, {{"q1", "A"}, {"q2", "B"}});
    EXPECT_FALSE(exam_outlook(*db, STUDENT, at(0)));
    struct Case {
        int exam_day, today, days_left, learned;
    };
    for (const Case& c :
         std::vector<Case>{{3, 0, 3, 1}, {4, 0, 4, 0}, {3, 2, 1, 1}, {3, 3, 0, 2}}) {
        ASSERT_TRUE(set_exam_date(*db, STUDENT, DAY_0.addDays(c.exam_day)));
        const std::optional<ExamOutlook> outlook = exam_outlook(*db, STUDENT, at(c.today));
        ASSERT_TRUE(outlook);
        EXPECT_EQ(outlook->days_left, c.days_left);
        EXPECT_EQ(outlook->learned, c.learned) << c.exam_day << " " << c.today;
        EXPECT_EQ(outlook->seen, 2);
    }
}

}  // namespace
}  // namespace quelvo
