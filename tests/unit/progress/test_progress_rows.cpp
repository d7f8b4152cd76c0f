// The figures of My Progress: exams from a known history, the trend, the table rows and the
// weakest-subject rule.

#include "records/progress_rows.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using nlohmann::ordered_json;

// Builds one history entry. The total stays 10 whatever the score, yet the tests expect the score
// back as a percentage unchanged: 30 with a total of 10 comes out as 30.
ordered_json attempt(const char* time, double score) {
    return ordered_json{{"timestamp", time}, {"score", score}, {"total", 10}};
}

TEST(ExamProgress, FiguresComeFromTheHistoryAndTheStoredCounts) {
    ordered_json node = ordered_json::object();
    node["Leadership"] = {
        {"attempts", 6},
        {"best_score", 80.0},
        {"last_score", 70.0},
        {"history",
         {attempt("2026-03-01T09:00:00", 30), attempt("2026-03-02T09:00:00", 40),
          attempt("not a time", 50), attempt("2026-03-04T09:00:00", 60),
          attempt("2026-03-05T09:00:00", 80), attempt("2026-03-06T09:00:00", 70)}}};
    // Without the stored figures: the history gives them.
    node["REAL EXAM"] = {
        {"history", {attempt("2026-03-03T10:00:00", 64.2857), attempt("2026-03-07T10:00:00", 50)}}};
    node["Ethics"] = {{"attempts", 0}};  // nothing recorded: left out
    // A value that is not an object is skipped without spoiling the others, so two exams remain.
    node["broken"] = 5;

    const auto exams = exam_progress(node);
    ASSERT_EQ(exams.size(), 2u);
    const ExamProgress& lead = exams[0];
    EXPECT_EQ(lead.exam_key, QStringLiteral("Leadership"));
    EXPECT_EQ(lead.attempts, 6);
    EXPECT_EQ(lead.scores, (std::vector<double>{30, 40, 50, 60, 80, 70}));
    ASSERT_EQ(lead.points.size(), 5u);  // the attempt without a readable time has no point
    EXPECT_EQ(lead.points[0].when, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // Scores and points do not run in parallel: the 50 has no point, so index 2 here is the fourth
    // attempt, the 60.
    EXPECT_EQ(lead.points[2].score, 60);
    EXPECT_EQ(lead.best, 80.0);
    EXPECT_EQ(lead.last, 70.0);
    // The average covers the last five scores, so the 30 drops out, while the 50 counts although
    // its time cannot be read: 300 / 5 = 60.
    EXPECT_DOUBLE_EQ(*lead.recent_average, (40 + 50 + 60 + 80 + 70) / 5.0);
    // The newest score, 70, is below the 80 before it. The trend is still Up because it follows
    // the whole window, from 40 to 70.
    EXPECT_EQ(lead.trend, Trend::Up);
    EXPECT_EQ(progress_table_row(lead),
              (std::vector<QString>{"Leadership", "6", "80.0 %", "70.0 %", "60.0 %", "up"}));

    // Without stored figures, the count is the length of the history, the best its maximum and the
    // last its newest entry. The average is (64.2857 + 50) / 2, shown as 57.1 %.
    const ExamProgress& real = exams[1];
    EXPECT_EQ(real.attempts, 2);
    EXPECT_EQ(real.best, 64.2857);
    EXPECT_EQ(real.last, 50.0);
    EXPECT_EQ(progress_table_row(real),
              (std::vector<QString>{"REAL EXAM", "2", "64.3 %", "50.0 %", "57.1 %", "down"}));

    EXPECT_TRUE(exam_progress(ordered_json::object()).empty());
    EXPECT_TRUE(exam_progress(ordered_json::array()).empty());
}

TEST(ExamProgress, TrendOfTheLastFiveScores) {
    struct Case {
        std::vector<double> scores;
        Trend trend;
    };
    // With the 90 counted, the fifth case would end 40 points below its start; without it, the
    // scores climb by 10 each time.
    const Case cases[] = {
        {{}, Trend::None},
        {{40}, Trend::None},                    // one attempt has no direction yet
        {{40, 41}, Trend::Up},                  // one point per attempt is enough
        {{40, 39.5}, Trend::Flat},              // half a point is not
        {{90, 10, 20, 30, 40, 50}, Trend::Up},  // the 90 is older than the last five
        {{50, 60, 40, 60, 40}, Trend::Down},
        {{50, 50, 50, 50, 50}, Trend::Flat},
        {{80, 70, 60}, Trend::Down},
    };
    for (const Case& c : cases)
        EXPECT_EQ(score_trend(c.scores), c.trend) << ::testing::PrintToString(c.scores);
}

TEST(WeakestSubjects, LowestSharesAmongSubjectsWithTenAnswers) {
    // Each entry holds the subject, its answers and the right ones among them. Six subjects reach
    // ten answers; the list holds five, and Public Procurement, with 100 %, is the one left out.
    const std::vector<AnsweredTally> tallies = {
        {QStringLiteral("Leadership"), 20, 10},       // 50 %
        {QStringLiteral("Ethics"), 9, 0},             // under the floor
        {QStringLiteral("ICT Profession"), 10, 2},    // 20 %
        {QStringLiteral("Code of Conduct"), 30, 15},  // 50 %, before Leadership by name
        {QStringLiteral("Public Procurement"), 12, 12},
        {QStringLiteral("Financial Regulations"), 40, 30},
        {QStringLiteral("Current Affairs"), 10, 9},
    };
    const auto weak = weakest_subjects(tallies);
    ASSERT_EQ(weak.size(), 5u);
    EXPECT_EQ(weak[0].subject, QStringLiteral("ICT Profession"));
    EXPECT_DOUBLE_EQ(weak[0].share, 20.0);
    EXPECT_EQ(weak[1].subject, QStringLiteral("Code of Conduct"));
    EXPECT_EQ(weak[2].subject, QStringLiteral("Leadership"));
    EXPECT_EQ(weak[3].subject, QStringLiteral("Financial Regulations"));
    EXPECT_EQ(weak[4].subject, QStringLiteral("Current Affairs"));
    // A share of 0 % does not lift a subject over the floor, even when no other subject is there
    // to list.
    EXPECT_TRUE(weakest_subjects({{QStringLiteral("Ethics"), 9, 0}}).empty());
}

}  // namespace
}  // namespace quelvo
