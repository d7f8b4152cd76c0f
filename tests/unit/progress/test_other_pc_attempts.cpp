// A student's history on a centre PC: the attempts of the other PCs joined to this PC's
// statistics (each once, at its place by date, with the counts that follow), and this PC's
// copy of them in the progress database.

#include "progress_test_support.h"
#include "records/other_pc_attempts.h"
#include "records/progress_rows.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using nlohmann::ordered_json;
using testing::ProgressFolder;

// Joins attempts from two sources and reads the result back the way a user of the history would.
// The table tests build a JSON node and a list of attempts with these helpers, pass both through
// with_other_pc_attempts and turn the joined node into figures with exam_progress. The last test
// uses a real database instead, writing with keep_other_pc_attempts and reading with
// kept_other_pc_attempts. The same local times appear as QDateTime on one side and as ISO text on
// the other, so the day and hour must agree where an attempt is meant to be the same.
QDateTime at(int day, int hour) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

// The score is a percentage of ten questions: 70 gives 7 right and 3 wrong. The division is on
// integers, so use multiples of ten to keep the counts in step with the score.
OtherPcAttempt elsewhere(const char* key, const char* exam, QDateTime when, int score) {
    return {QString::fromLatin1(key),
            QString::fromLatin1(exam),
            QStringLiteral("practice"),
            when,
            ExamResult{10, 10, score / 10, 10 - score / 10, static_cast<double>(score)},
            QStringLiteral("PC-2")};
}

// A history record as this PC's statistics file writes it.
ordered_json here(const char* time, int score) {
    // Uses the same ten questions as elsewhere(), but the record has no key, so a match between
    // the two sides has to rest on what both hold, such as time and score.
    return ordered_json{{"timestamp", time}, {"score", score},        {"total", 10},
                        {"attempted", 10},   {"correct", score / 10}, {"wrong", 10 - score / 10},
                        {"mode", "practice"}};
}

// Finds the exam by key, so the caller doesn't depend on its position; an exam that is absent
// gives an empty list and fails the comparison.
std::vector<double> scores_of(const std::vector<ExamProgress>& exams, const QString& exam) {
    for (const ExamProgress& e : exams) {
        if (e.exam_key == exam)
            return e.scores;
    }
    return {};
}

TEST(OtherPcAttempts, JoinedToTheHistoryOnceAndByDate) {
    // ordered_json keeps the order of insertion, which is why Leadership can be read as exams[0]
    // below.
    ordered_json node = ordered_json::object();
    node["Leadership"] = {{"attempts", 3},
                          {"best_score", 60},
                          {"last_score", 40},
                          {"history",
                           {here("2026-03-01T09:00:00", 30), here("2026-03-03T09:00:00", 60),
                            here("2026-03-05T09:00:00", 40)}}};
    node["Ethics"] = {{"attempts", 1},
                      {"best_score", 50},
                      {"last_score", 50},
                      {"history", {here("2026-03-02T09:00:00", 50)}}};
    const struct {
        const char* name;
        std::vector<OtherPcAttempt> remote;
        std::vector<double> leadership;  // the scores, oldest first
        int attempts;
        double best;
        double last;
    } cases[] = {
        {"only this PC's", {}, {30, 60, 40}, 3, 60, 40},
        {"the same attempt on both sides",
         {elsewhere("k1", "Leadership", at(3, 9), 60)},
         {30, 60, 40},
         3,
         60,
         40},
        {"between two of this PC's",
         {elsewhere("k1", "Leadership", at(2, 9), 90)},
         {30, 90, 60, 40},
         4,
         90,
         40},
        {"the newest, and one key twice",
         {elsewhere("k1", "Leadership", at(6, 9), 70), elsewhere("k1", "Leadership", at(6, 9), 70),
          elsewhere("k2", "Leadership", at(4, 9), 20)},
         {30, 60, 20, 40, 70},
         5,
         70,
         70},
        {"given newest first",
         {elsewhere("k3", "Leadership", at(8, 9), 80), elsewhere("k2", "Leadership", at(7, 9), 10)},
         {30, 60, 40, 10, 80},
         5,
         80,
         80},
    };
    // The cases share one node, so the join must leave it as it was: otherwise the 90 of the third
    // case would turn up in the fourth.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the fourth case k1 is given twice and counts once, and k2 of day 4 falls between days
        // 3 and 5: 30, 60, 20, 40, 70. That makes 3 + 2 = 5 attempts, and the last score is 70
        // because day 6 is now the newest.
        const auto exams = exam_progress(with_other_pc_attempts(node, c.remote));
        ASSERT_EQ(exams.size(), 2u);
        const ExamProgress& lead = exams[0];
        EXPECT_EQ(lead.scores, c.leadership);
        EXPECT_EQ(lead.points.size(), c.leadership.size());
        EXPECT_EQ(lead.attempts, c.attempts);
        EXPECT_EQ(lead.best, c.best);
        EXPECT_EQ(lead.last, c.last);
        // No case brings an Ethics attempt, so its single score must come through the join
        // untouched.
        EXPECT_EQ(scores_of(exams, QStringLiteral("Ethics")), std::vector<double>{50});
    }
}

TEST(OtherPcAttempts, AnExamSatOnlyElsewhereHasItsOwnEntry) {
    // The second node is JSON null, not an empty object; both stand for a student without history
    // here and must give the same result.
    for (const ordered_json& node : {ordered_json::object(), ordered_json()}) {
        const auto exams = exam_progress(
            with_other_pc_attempts(node, {elsewhere("k2", "REAL EXAM", at(4, 9), 70),
                                          elsewhere("k1", "REAL EXAM", at(3, 9), 50)}));
        ASSERT_EQ(exams.size(), 1u);
        EXPECT_EQ(exams[0].exam_key, QStringLiteral("REAL EXAM"));
        EXPECT_EQ(exams[0].scores, (std::vector<double>{50, 70}));
        EXPECT_EQ(exams[0].attempts, 2);
        EXPECT_EQ(exams[0].best, 70.0);
        EXPECT_EQ(exams[0].last, 70.0);
        EXPECT_EQ(exams[0].points[0].when, at(3, 9));
    }
}

TEST(OtherPcAttempts, KeptOnThisPcOncePerKey) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(keep_other_pc_attempts(*db, QStringLiteral("Ada"),
                                       {elsewhere("k2", "Leadership", at(4, 9), 70),
                                        elsewhere("k1", "Leadership", at(3, 9), 50)}));
    // Read again from the server: the same two and one new.
    ASSERT_TRUE(keep_other_pc_attempts(
        *db, QStringLiteral("Ada"),
        {elsewhere("k1", "Leadership", at(3, 9), 50), elsewhere("k2", "Leadership", at(4, 9), 70),
         elsewhere("k3", "Ethics", at(5, 9), 30)}));
    ASSERT_TRUE(keep_other_pc_attempts(*db, QStringLiteral("Bo"),
                                       {elsewhere("k9", "Ethics", at(5, 9), 30)}));
    const auto kept = kept_other_pc_attempts(*db, QStringLiteral("Ada"));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 3u);
    // k1 of day 3 comes ahead of k2 of day 4, though the first call handed them over the other way
    // round.
    const OtherPcAttempt& first = (*kept)[0];
    EXPECT_EQ(first.key, QStringLiteral("k1"));
    EXPECT_EQ(first.taken_at, at(3, 9));
    EXPECT_EQ(first.figures, (ExamResult{10, 10, 5, 5, 50}));
    EXPECT_EQ(first.mode, QStringLiteral("practice"));
    EXPECT_EQ(first.pc, QStringLiteral("PC-2"));
    EXPECT_EQ((*kept)[2].exam_key, QStringLiteral("Ethics"));
}

}  // namespace
}  // namespace quelvo
