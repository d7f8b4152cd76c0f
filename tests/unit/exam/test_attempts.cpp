// The attempt number of a new attempt, and the warning when the count fails.

#include "exam/attempts.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelvo;

// The count comes as a function, and the result is one more than it returns: 0 gives 1 and 4 gives
// 5. The sink stays empty when the count succeeds.
TEST(NextAttempt, OneMoreThanThePreviousAttempts) {
    QStringList lines;
    const LineSink sink = [&](const QString& line) { lines << line; };
    EXPECT_EQ(next_attempt_number(
                  "Leadership", [] { return 0; }, sink),
              1);
    EXPECT_EQ(next_attempt_number(
                  "Leadership", [] { return 4; }, sink),
              5);
    EXPECT_TRUE(lines.isEmpty());
}

// A failed count is taken as 0, so the attempt gets number 1. A standard exception adds its
// message to the warning; a thrown int has none, so that line ends after the subject's name.
TEST(NextAttempt, AFailedCountIsWarnedAndCountsAsNone) {
    QStringList lines;
    const LineSink sink = [&](const QString& line) { lines << line; };
    EXPECT_EQ(next_attempt_number(
                  "REAL EXAM", []() -> int { throw std::runtime_error("disk gone"); }, sink),
              1);
    EXPECT_EQ(next_attempt_number(
                  "REAL EXAM", []() -> int { throw 42; }, sink),
              1);
    EXPECT_EQ(lines, QStringList({"[WARN] Could not read previous attempts of REAL EXAM: disk gone",
                                  "[WARN] Could not read previous attempts of REAL EXAM"}));
    // Without a sink the failure still counts as none.
    EXPECT_EQ(next_attempt_number("x", []() -> int { throw 1; }, {}), 1);
}
