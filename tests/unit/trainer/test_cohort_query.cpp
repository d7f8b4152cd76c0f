/*
 * Checks the trainer's cohort queries against five sittings small enough to add up by hand. The
 * fixture writes attempts and their answers as the owner, and the queries then run under the
 * trainer role, so they also show that this role may read what it needs. Attempts and answers are
 * joined by the sitting number: date and PC are given only with the attempt, yet they also have to
 * narrow the figures per subject.
 */
#include "test_server_database.h"

#include "trainer/cohort_query.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

const QString ADA = QStringLiteral("Ada"), BEN = QStringLiteral("Ben");
const QString LAW = QStringLiteral("Law"), ETHICS = QStringLiteral("Ethics");
const QString PC1 = QStringLiteral("PC-01"), PC2 = QStringLiteral("PC-02");

// A null date leaves that end of the period open, and an empty exam or PC matches all of them.
CohortFilter only(QDate from, QDate to, const QString& exam = {}, const QString& pc = {}) {
    CohortFilter f;
    f.from = from;
    f.to = to;
    f.exam_key = exam;
    f.pc = pc;
    return f;
}

TestAttempt attempt(qint64 sitting, const QString& student, const QString& exam, int score,
                    const char* day, const QString& pc) {
    TestAttempt a;
    a.sitting = sitting;
    a.student = student;
    a.exam_key = exam;
    a.score_percent = score;
    // Late in the evening on purpose: a filter that compared the last day with its midnight would
    // lose these attempts.
    a.taken_at = QString::fromLatin1(day) + QStringLiteral(" 23:30:00");
    a.pc = pc;
    return a;
}

// Ada's Law scores run 40, 70, 55, so her best and her last differ and a query that mixed them up
// would be caught.
class CohortQuery : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(insert_attempts(server.owner(), {attempt(1, ADA, LAW, 40, "2026-12-01", PC1),
                                                     attempt(2, ADA, LAW, 70, "2026-12-03", PC2),
                                                     attempt(3, ADA, LAW, 55, "2026-12-05", PC1),
                                                     attempt(4, ADA, ETHICS, 30, "2026-12-02", PC1),
                                                     attempt(5, BEN, LAW, 80, "2026-12-04", PC2)}));
        // Law: 1 of 2, 2 of 2, 0 of 2 and 2 of 2 right; Ethics: 1 of 4.
        std::vector<TestAnswer> answers;
        // Stores right + wrong answers for one sitting, the right ones first. The key is A
        // throughout and a wrong answer is B, so add(4, ETHICS, 1, 3) gives Ethics0 an A and
        // Ethics1 to Ethics3 a B.
        auto add = [&](qint64 sitting, const QString& subject, int right, int wrong) {
            for (int i = 0; i < right + wrong; ++i)
                answers.push_back({sitting, subject, subject + QString::number(i),
                                   i < right ? QStringLiteral("A") : QStringLiteral("B"),
                                   QStringLiteral("A")});
        };
        add(1, LAW, 1, 1);
        add(2, LAW, 2, 0);
        add(3, LAW, 0, 2);
        add(4, ETHICS, 1, 3);
        add(5, LAW, 2, 0);
        ASSERT_TRUE(insert_answers(server.owner(), answers));
    }
    TestServerDatabase server;
};

// Puts the rows into one line of text in the order they came, so a single comparison covers
// values, number of rows and sorting by student, then exam.
QString describe(const std::vector<CohortRow>& rows) {
    QStringList out;
    for (const CohortRow& r : rows)
        out << QStringLiteral("%1/%2: %3× best %4 last %5")
                   .arg(r.student, r.exam_key)
                   .arg(r.attempts)
                   .arg(r.best)
                   .arg(r.last);
    return out.join(QStringLiteral("; "));
}

TEST_F(CohortQuery, BestLastAndAttemptsUnderEachFilter) {
    struct Case {
        CohortFilter filter;
        const char* rows;
    };
    // With Law on PC-01 only sittings 1 and 3 remain, 40 and 55, so the 70 from PC-02 must not
    // appear as best. The last case starts after all sittings: no rows is a valid answer, not an
    // error.
    const Case cases[] = {
        {{},
         "Ada/Ethics: 1× best 30 last 30; Ada/Law: 3× best 70 last 55; Ben/Law: 1× best 80 last "
         "80"},
        // Both days are included, to the last minute of the second.
        {only(QDate(2026, 12, 2), QDate(2026, 12, 4)),
         "Ada/Ethics: 1× best 30 last 30; Ada/Law: 1× best 70 last 70; Ben/Law: 1× best 80 last "
         "80"},
        {only({}, {}, LAW, PC1), "Ada/Law: 2× best 55 last 55"},
        {only({}, {}, ETHICS), "Ada/Ethics: 1× best 30 last 30"},
        {only(QDate(2026, 12, 6), {}), ""},
    };
    for (const Case& c : cases) {
        QString why;
        const auto rows = cohort_rows(server.as(TEST_TRAINER_ROLE), c.filter, &why);
        ASSERT_TRUE(rows) << why.toStdString();
        EXPECT_EQ(describe(*rows), QString::fromUtf8(c.rows));
    }
    // The pass mark itself passes.
    EXPECT_TRUE(passed(50));
    EXPECT_FALSE(passed(49));
}

TEST_F(CohortQuery, TrendAndWeakestSubjects) {
    QString why;
    // Starting on 2 December leaves out the 40 of the 1st; the other two come oldest first.
    const auto trend =
        student_trend(server.as(TEST_TRAINER_ROLE), ADA, LAW, only(QDate(2026, 12, 2), {}), &why);
    ASSERT_TRUE(trend) << why.toStdString();
    ASSERT_EQ(trend->size(), 2u);
    EXPECT_EQ((*trend)[0].score_percent, 70);
    EXPECT_EQ((*trend)[1].score_percent, 55);
    EXPECT_EQ((*trend)[0].taken, QDateTime(QDate(2026, 12, 3), QTime(23, 30)));

    const auto weakest = weakest_subjects(server.as(TEST_TRAINER_ROLE), {}, 5, &why);
    ASSERT_TRUE(weakest) << why.toStdString();
    ASSERT_EQ(weakest->size(), 2u);
    // The lowest share comes first: Ethics has 1 of 4 right, 0.25, and Law 1 + 2 + 0 + 2 = 5 of 8,
    // 0.625.
    EXPECT_EQ((*weakest)[0].subject, ETHICS);
    EXPECT_DOUBLE_EQ((*weakest)[0].share(), 0.25);
    EXPECT_EQ((*weakest)[1].subject, LAW);
    EXPECT_EQ((*weakest)[1].answered, 8);
    EXPECT_EQ((*weakest)[1].correct, 5);

    // PC-02 held sittings 2 and 5, with 2 of 2 right in both, so Law stands at 4 of 4 and Ethics
    // is not listed at all.
    const auto on_pc2 =
        weakest_subjects(server.as(TEST_TRAINER_ROLE), only({}, {}, {}, PC2), 5, &why);
    ASSERT_TRUE(on_pc2);
    ASSERT_EQ(on_pc2->size(), 1u);
    EXPECT_DOUBLE_EQ((*on_pc2)[0].share(), 1.0);
}

}  // namespace
}  // namespace quelvo
