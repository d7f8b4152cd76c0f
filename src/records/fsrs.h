#pragma once

// The FSRS-5 memory model: how well a student remembers one question, as three numbers.
//
// - Stability S: the days until the chance of recalling the answer falls from 100 % to 90 %.
// - Difficulty D: 1 (easy) to 10 (hard); the harder a question, the less a review adds to S.
// - Retrievability R: the chance of recalling it t days after the last review,
//   R(t, S) = (1 + FACTOR * t / S)^DECAY, so that R(S, S) = 0.9.
//
// A review with a rating (Again, Hard, Good, Easy) moves S and D on. The 19 weights are the
// model's published default parameters; the functions take them as an argument so that other
// sets (a student's own, fitted ones) can be used as well. Time is counted in whole days: a
// review on the same day as the one before follows the short-term rule (S grows or shrinks by
// a factor of the rating alone, since R has not yet fallen).

#include <array>
#include <optional>

namespace quelvo::fsrs {

enum class Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };

using Weights = std::array<double, 19>;

extern const Weights DEFAULT_WEIGHTS;

// The forgetting curve's shape: R(S, S) = 0.9.
inline constexpr double DECAY = -0.5;
inline constexpr double FACTOR = 19.0 / 81.0;

// Bounds of S (days) and D.
inline constexpr double MIN_STABILITY = 0.01;
inline constexpr double MAX_STABILITY = 36500.0;
inline constexpr double MIN_DIFFICULTY = 1.0;
inline constexpr double MAX_DIFFICULTY = 10.0;

// The retention that intervals aim at unless told otherwise.
inline constexpr double DEFAULT_RETENTION = 0.9;

struct MemoryState {
    double stability = 0.0;
    double difficulty = 0.0;
};

// The chance of recall `elapsed_days` after the last review, for a memory of `stability`.
double retrievability(double elapsed_days, double stability);

// The days after which R has fallen to `desired_retention` (in (0, 1]), unrounded.
double next_interval(double stability, double desired_retention = DEFAULT_RETENTION);

// S and D after the first review of a question (D within its bounds).
double initial_stability(Rating rating, const Weights& w = DEFAULT_WEIGHTS);
double initial_difficulty(Rating rating, const Weights& w = DEFAULT_WEIGHTS);

// D after a review: moved by the rating, damped towards 10, pulled slightly back towards the
// initial difficulty of an Easy first review, and kept within its bounds.
double next_difficulty(double difficulty, Rating rating, const Weights& w = DEFAULT_WEIGHTS);

// S after a review on a later day: remembered (Hard, Good, Easy) or forgotten (Again), at the
// retrievability the memory had then. After a lapse S never grows: it is at most the short-term
// result of an Again.
double stability_after_recall(double stability, double difficulty, double retrievability,
                              Rating rating, const Weights& w = DEFAULT_WEIGHTS);
double stability_after_lapse(double stability, double difficulty, double retrievability,
                             const Weights& w = DEFAULT_WEIGHTS);

// S after a review on the same day as the last one.
double short_term_stability(double stability, Rating rating, const Weights& w = DEFAULT_WEIGHTS);

// The memory after a review `elapsed_days` (whole days, 0 for the same day) after the last one;
// without a `prior` state the review is the question's first.
MemoryState next_state(const std::optional<MemoryState>& prior, double elapsed_days, Rating rating,
                       const Weights& w = DEFAULT_WEIGHTS);

}  // namespace quelvo::fsrs
