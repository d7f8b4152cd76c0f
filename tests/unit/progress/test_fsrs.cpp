// The FSRS-5 functions against the reference values that the FSRS authors publish in the test
// suite of their Rust implementation (fsrs-rs, the last FSRS-5 release before FSRS-6: tests
// power_forgetting_curve, forward, next_difficulty, next_stability, test_next_interval,
// current_retrievability, test_memo_state and next_states). Those were computed in single
// precision, so values are compared to 1e-4, relative for values above 1.

#include "records/fsrs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quelvo::fsrs {
namespace {

void expect_close(double actual, double reference, const char* what) {
    EXPECT_NEAR(actual, reference, 1e-4 * std::max(1.0, std::abs(reference))) << what;
}

// A set of weights fitted to a sample collection, used by the reference values of whole review
// sequences.
const Weights FITTED = {0.6845422,  1.6790825, 4.7349424,    10.042885,  7.4410233,
                        0.64219797, 1.071918,  0.0025195254, 1.432437,   0.1544,
                        0.8692766,  2.0696752, 0.0953,       0.2975,     2.4691248,
                        0.19542035, 3.201072,  0.18046261,   0.121442534};

TEST(Fsrs, RetrievabilityFollowsThePowerForgettingCurve) {
    struct Case {
        double t, s, r;
    };
    for (const Case& c : std::vector<Case>{{0, 1, 1.0},
                                           {1, 1, 0.9},
                                           {2, 1, 0.82502866},
                                           {3, 1, 0.76613088},
                                           {1, 2, 0.946059},
                                           {2, 3, 0.9299294},
                                           {3, 4, 0.9221679},
                                           {4, 4, 0.90000004},
                                           {5, 2, 0.79394597}})
        expect_close(retrievability(c.t, c.s), c.r, "R");
}

TEST(Fsrs, IntervalsAtADesiredRetention) {
    // S = 1 at retentions 0.1 .. 1.0, rounded and at least one day.
    const std::vector<int> expected = {422, 102, 43, 22, 13, 8, 4, 2, 1, 1};
    for (int i = 1; i <= 10; ++i) {
        const double days = next_interval(1.0, i / 10.0);
        EXPECT_EQ(std::max(1, static_cast<int>(std::lround(days))), expected[i - 1]) << i;
    }
    // At 90 % the interval is the stability itself.
    expect_close(next_interval(121.01552), 121.01557, "interval at 0.9");
    expect_close(next_interval(3.173), 3.173, "interval at 0.9");
}

TEST(Fsrs, FirstReviewPerRating) {
    const Rating ratings[] = {Rating::Again, Rating::Hard, Rating::Good, Rating::Easy};
    const double stability[] = {0.40255, 1.18385, 3.173, 15.69105};
    // w4 - e^(w5 (G - 1)) + 1 with the default weights.
    const double difficulty[] = {7.1949, 6.4882, 5.2823, 3.2245};
    for (int i = 0; i < 4; ++i) {
        const MemoryState state = next_state(std::nullopt, 0, ratings[i]);
        expect_close(state.stability, stability[i], "S0");
        EXPECT_NEAR(state.difficulty, difficulty[i], 1e-3);
    }
}

TEST(Fsrs, DifficultyAfterAReview) {
    const Rating ratings[] = {Rating::Again, Rating::Hard, Rating::Good, Rating::Easy};
    const double expected[] = {6.607035, 5.7994337, 4.9918327, 4.1842318};
    for (int i = 0; i < 4; ++i)
        expect_close(next_difficulty(5.0, ratings[i]), expected[i], "D");
    // Bounded: Again at the top stays at 10 less the pull back, Easy at 1 stays at least 1.
    EXPECT_LE(next_difficulty(10.0, Rating::Again), 10.0);
    EXPECT_GE(next_difficulty(1.0, Rating::Easy), 1.0);
}

TEST(Fsrs, StabilityAfterRecallLapseAndTheSameDay) {
    const Rating ratings[] = {Rating::Again, Rating::Hard, Rating::Good, Rating::Easy};
    const double difficulty[] = {1, 2, 3, 4};
    const double r[] = {0.9, 0.8, 0.7, 0.6};
    const double recall[] = {25.77614, 14.121894, 60.40441, 208.97597};
    const double lapse[] = {1.7028502, 1.9798818, 2.3759942, 2.8885393};
    const double same_day[] = {2.5051427, 4.199207, 7.038856, 11.798775};
    for (int i = 0; i < 4; ++i) {
        expect_close(stability_after_recall(5.0, difficulty[i], r[i], ratings[i]), recall[i],
                     "recall");
        expect_close(stability_after_lapse(5.0, difficulty[i], r[i]), lapse[i], "lapse");
        expect_close(short_term_stability(5.0, ratings[i]), same_day[i], "same day");
    }
}

TEST(Fsrs, TwoReviewsWithTheDefaultWeights) {
    // A first review, then the same rating one day later (two days for the last two).
    const Rating ratings[] = {Rating::Again, Rating::Hard,  Rating::Good,
                              Rating::Easy,  Rating::Again, Rating::Hard};
    const double days[] = {1, 1, 1, 1, 2, 2};
    const double stability[] = {0.2619, 1.7074, 5.8691, 25.0124, 0.2859, 2.1482};
    const double difficulty[] = {8.0827, 7.0405, 5.2729, 2.1301, 8.0827, 7.0405};
    for (int i = 0; i < 6; ++i) {
        const MemoryState first = next_state(std::nullopt, 0, ratings[i]);
        const MemoryState second = next_state(first, days[i], ratings[i]);
        EXPECT_NEAR(second.stability, stability[i], 1e-4 * std::max(1.0, stability[i])) << i;
        EXPECT_NEAR(second.difficulty, difficulty[i], 1e-4 * difficulty[i]) << i;
    }
}

TEST(Fsrs, AReviewSequenceWithFittedWeights) {
    // Again, then Good after 1, 3 and 8 days.
    std::optional<MemoryState> state;
    const std::pair<Rating, double> reviews[] = {
        {Rating::Again, 0}, {Rating::Good, 1}, {Rating::Good, 3}, {Rating::Good, 8}};
    for (const auto& [rating, days] : reviews)
        state = next_state(state, days, rating, FITTED);

    // The four ratings 21 days later.
    struct Case {
        Rating rating;
        double s, d;
    };
    for (const Case& c : std::vector<Case>{{Rating::Again, 2.969144, 8.000659},
                                           {Rating::Hard, 17.091442, 7.6913934},
                                           {Rating::Good, 31.722975, 7.382128},
                                           {Rating::Easy, 71.75015, 7.0728626}}) {
        const MemoryState next = next_state(state, 21, c.rating, FITTED);
        expect_close(next.stability, c.s, "S after 21 days");
        expect_close(next.difficulty, c.d, "D after 21 days");
    }
    const MemoryState good = next_state(MemoryState{20.925528, 7.005062}, 21, Rating::Good, FITTED);
    expect_close(good.stability, 40.874535, "S from a given state");
    expect_close(good.difficulty, 6.9913807, "D from a given state");
}

TEST(Fsrs, StabilityStaysWithinItsBounds) {
    // Many lapses in a row do not go below the floor, and D settles just below 10 (the pull
    // back); many Easy reviews do not pass the cap, and D stays at 1.
    std::optional<MemoryState> low;
    std::optional<MemoryState> high;
    for (int i = 0; i < 60; ++i) {
        low = next_state(low, 1, Rating::Again);
        high = next_state(high, high ? high->stability * 3 : 0, Rating::Easy);
    }
    EXPECT_DOUBLE_EQ(low->stability, MIN_STABILITY);
    EXPECT_GT(low->difficulty, 9.8);
    EXPECT_LT(low->difficulty, MAX_DIFFICULTY);
    EXPECT_DOUBLE_EQ(high->stability, MAX_STABILITY);
    EXPECT_DOUBLE_EQ(high->difficulty, MIN_DIFFICULTY);
}

}  // namespace
}  // namespace quelvo::fsrs
