// The rows of the results table and the simulation advice, without any widget.

#include "exam/results_rows.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quelvo;

TEST(ResultRows, AdviceIsTheEighthRow) {
    const ResultFigures figures{"Ada", "Simulation Exam", {100, 90, 60, 30, 60}};
    const auto rows = result_rows(figures, QStringLiteral("advice"), "comment", "M", "123");
    // Must stop the test on failure, since the checks below index up to row 10.
    ASSERT_EQ(rows.size(), std::size_t(11));
    EXPECT_EQ(rows[7].label, QStringLiteral("Simulation Advice: "));
    EXPECT_TRUE(rows[7].emphasised);
    EXPECT_EQ(rows[8].label, QStringLiteral("Mentor's Comment: "));
    EXPECT_EQ(rows[10].value,
              QStringLiteral("Are you happy with your progress? Share your result with me on "
                             "WhatsApp - 123"));
    EXPECT_FALSE(rows[10].emphasised);  // 60 is below the threshold
    // Without advice the row is left out, not shown blank, so the comment moves up from index 8 to
    // 7. Code that looks up later rows by a fixed index must allow for this.
    EXPECT_EQ(result_rows(figures, std::nullopt, "c", "M", "1")[7].label,
              QStringLiteral("Mentor's Comment: "));
}

TEST(ResultRows, AdviceBullets) {
    struct Case {
        const char* name;
        QStringList subjects;
        QString lines;
    };
    // Names go two to a line, and the second column starts 8 spaces after the longest name of the
    // left column. In the first case that name is "Aa", so "C" gets 9 spaces. In the last case it
    // is "Ccc", which has no partner but still widens the column, so "Aa" gets 9. A name without a
    // partner gets no trailing spaces.
    const Case cases[] = {
        {"five, odd count",
         {"Aa", "Bbbb", "C", "Dd", "E"},
         QStringLiteral("• Aa        • Bbbb\n"
                        "• C         • Dd\n"
                        "• E")},
        {"two", {"Leadership", "Ethics"}, QStringLiteral("• Leadership        • Ethics")},
        {"one", {"Ethics"}, QStringLiteral("• Ethics")},
        {"trimmed, empty dropped",
         {"  Aa ", "", "Bbbb", "   ", "Ccc"},
         QStringLiteral("• Aa         • Bbbb\n• Ccc")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advice_bullets(c.subjects), c.lines) << c.name;
}

TEST(ResultRows, AdviceDropsRepeatsAndEmptyNames) {
    // The first occurrence of a name sets its place, so "Ethics" stays ahead of "Leadership".
    EXPECT_EQ(
        simulation_advice_text({"Ethics", "", "Leadership", "Ethics"}),
        std::optional<QString>(QStringLiteral("Based on your Simulation Exam, focus more on:\n"
                                              "• Ethics        • Leadership")));
    EXPECT_EQ(simulation_advice_text({}), std::nullopt);
    // When no name is left after trimming, there is no text at all, not a heading without bullets.
    EXPECT_EQ(simulation_advice_text({"", "  "}), std::nullopt);
}

// On the screen: a no-break space after each bullet, a tab between the two of a pair, or one
// bullet a line; the same names as the design's text.
TEST(ResultRows, ShownAdvice) {
    // Trimming and dropping the empty and repeated names leaves three, enough for one pair and one
    // single bullet.
    const QStringList weakest = {"Ethics", " Public Service Rules ", "", "Ethics", "Leadership"};
    EXPECT_EQ(shown_advice_text(weakest, true),
              std::optional<QString>(
                  QStringLiteral("Based on your Simulation Exam, focus more on:\n"
                                 "•\u00a0Ethics\t•\u00a0Public Service Rules\n•\u00a0Leadership")));
    EXPECT_EQ(shown_advice_text(weakest, false),
              std::optional<QString>(
                  QStringLiteral("Based on your Simulation Exam, focus more on:\n"
                                 "•\u00a0Ethics\n•\u00a0Public Service Rules\n•\u00a0Leadership")));
    EXPECT_EQ(shown_advice_text({" ", ""}, true), std::nullopt);
}

TEST(ResultRows, ShareRowBlinkRule) {
    struct Case {
        const char* name;
        int attempted;
        int correct;
        double score;
        bool blinking;
    };
    // Blinking needs a score of at least 75 and both counts above zero. Each false case breaks
    // just one of these: the fourth has 8 correct with none attempted so that only the attempted
    // count can stop it. NaN fails any comparison with the threshold, so it never blinks.
    const Case cases[] = {
        {"75 with 75 of 100", 100, 75, 75.0, true},
        {"74.9 from score details", 100, 74, 74.9, false},
        {"80 with no correct", 10, 0, 80.0, false},
        {"80 with none attempted", 0, 8, 80.0, false},
        {"not a number", 10, 8, std::nan(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(share_row_blinks(c.score, c.correct, c.attempted), c.blinking) << c.name;
}
