#include "analysis/item_figures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelvo {
namespace {

constexpr double EPS = 1e-9;
constexpr int A = 0, B = 1, C = 2, D = 3, NONE = NO_OPTION;

// Eight sittings of three items keyed A, B and C. Totals: 3 2 2 1 1 0 2 1.
std::vector<ItemFigures> small_table() {
    const int choices[8][3] = {{A, B, C}, {A, B, D},    {A, C, C}, {B, B, NONE},
                               {A, A, A}, {C, D, NONE}, {A, B, B}, {D, C, C}};
    std::vector<ItemAnswer> answers;
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < 3; ++i)
            answers.push_back({s + 1, i, choices[s][i]});
    std::vector<ItemFigures> out;
    for (const ItemTally& t : tally_items({"q0", "q1", "q2"}, {A, B, C}, answers))
        out.push_back(item_figures(t));
    return out;
}

TEST(ItemFigures, HandComputedTable) {
    const std::vector<ItemFigures> f = small_table();
    ASSERT_EQ(f.size(), 3u);

    // Item 0: x = 1 1 1 0 1 0 1 0, rest = 2 1 1 1 0 0 1 1; Σx 5, Σr 7, Σr² 9, Σxr 5.
    // r = (8·5 − 5·7) / √((8·5 − 25)(8·9 − 49)) = 5/√345. Groups of 2 by rest-score: upper
    // sittings 1, 2 (both right), lower 5, 6 (one right).
    EXPECT_EQ(f[0].item, "q0");
    EXPECT_EQ(f[0].answers, 8);
    EXPECT_NEAR(f[0].facility, 5.0 / 8.0, EPS);
    ASSERT_TRUE(f[0].point_biserial);
    EXPECT_NEAR(*f[0].point_biserial, 5.0 / std::sqrt(345.0), EPS);
    EXPECT_NEAR(*f[0].upper_lower, 0.5, EPS);
    EXPECT_NEAR(f[0].shares[A], 5.0 / 8.0, EPS);
    EXPECT_NEAR(f[0].shares[B], 1.0 / 8.0, EPS);
    EXPECT_NEAR(f[0].shares[C], 1.0 / 8.0, EPS);
    EXPECT_NEAR(f[0].shares[D], 1.0 / 8.0, EPS);
    EXPECT_NEAR(f[0].no_answer_share, 0.0, EPS);

    // Item 1: Σx 4, Σr 8, Σxr 4: no covariance at all. Upper 1, 3 and lower 4, 6 have one
    // right answer each.
    EXPECT_NEAR(f[1].facility, 0.5, EPS);
    EXPECT_NEAR(*f[1].point_biserial, 0.0, EPS);
    EXPECT_NEAR(*f[1].upper_lower, 0.0, EPS);

    // Item 2: Σx 3, Σr 9, Σr² 15, Σxr 3: r = (24 − 27) / √((24 − 9)(120 − 81)) = −3/√585.
    // Two sittings gave no answer.
    EXPECT_NEAR(f[2].facility, 3.0 / 8.0, EPS);
    EXPECT_NEAR(*f[2].point_biserial, -3.0 / std::sqrt(585.0), EPS);
    EXPECT_NEAR(f[2].no_answer_share, 2.0 / 8.0, EPS);
    EXPECT_NEAR(f[2].shares[A] + f[2].shares[B] + f[2].shares[C] + f[2].shares[D], 6.0 / 8.0, EPS);

    // Eight answers are too few to judge any item.
    for (const ItemFigures& item : f)
        EXPECT_EQ(flag_reasons(item.flags), "needs ≥ 30 answers");
}

// Tallies as a server returns them, for the flag rules at their edges.
ItemTally tally(std::int64_t n, std::int64_t correct, std::array<std::int64_t, 4> upper) {
    ItemTally t;
    t.key = A;
    t.answers = n;
    t.correct = correct;
    t.chosen = {correct, n - correct, 0, 0};
    // A rest-score that follows the score closely: r = 2x + (sitting is odd).
    t.rest_sum = 2 * correct + n / 2;
    t.rest_squares = 4 * correct + 4 * (correct / 2) + n / 2;
    t.correct_rest = 2 * correct + correct / 2;
    t.upper_size = t.lower_size = group_size(n);
    t.upper_chosen = upper;
    t.upper_correct = upper[A];
    return t;
}

TEST(ItemFigures, FlagsAndTheirThresholds) {
    struct Case {
        ItemTally t;
        const char* reasons;
    };
    const Case cases[] = {
        {tally(100, 60, {25, 2, 0, 0}), ""},
        {tally(100, 91, {27, 0, 0, 0}), "too easy"},
        {tally(100, 90, {27, 0, 0, 0}), ""},
        {tally(100, 19, {10, 17, 0, 0}), "key may be wrong; too hard"},
        {tally(100, 20, {14, 13, 0, 0}), ""},
        {tally(29, 15, {8, 0, 0, 0}), "needs ≥ 30 answers"},
        {tally(30, 15, {8, 0, 0, 0}), ""},
        // A key chosen as often as a distractor by the upper group is not suspect.
        {tally(100, 50, {12, 12, 3, 0}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t.answers << " answers, " << c.t.correct << " right");
        EXPECT_EQ(flag_reasons(item_figures(c.t).flags), c.reasons);
    }

    // Everybody right: no correlation can be worked out, and none is claimed.
    ItemTally all_right = tally(40, 40, {11, 0, 0, 0});
    const ItemFigures f = item_figures(all_right);
    EXPECT_FALSE(f.point_biserial);
    EXPECT_EQ(flag_reasons(f.flags), "too easy");

    // A weak correlation: rest-scores that do not follow the score.
    ItemTally flat = tally(100, 50, {14, 5, 4, 4});
    flat.rest_sum = 500;
    flat.rest_squares = 2600;
    flat.correct_rest = 252;  // r = (100·252 − 50·500) / √(2500·10000) = 0.04
    const ItemFigures weak = item_figures(flat);
    EXPECT_NEAR(*weak.point_biserial, 0.04, EPS);
    EXPECT_EQ(flag_reasons(weak.flags), "does not discriminate");
}

}  // namespace
}  // namespace quelvo
