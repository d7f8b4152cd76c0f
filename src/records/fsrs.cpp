#include "records/fsrs.h"

#include <algorithm>
#include <cmath>

namespace quelvo::fsrs {

// w0..w3: initial S per rating; w4, w5: initial D; w6: D's move per rating step; w7: D's pull
// back; w8..w10: growth of S on recall; w11..w14: S after a lapse; w15: Hard's penalty;
// w16: Easy's bonus; w17, w18: the same-day rule.
const Weights DEFAULT_WEIGHTS = {0.40255, 1.18385, 3.173,  15.69105, 7.1949, 0.5345, 1.4604,
                                 0.0046,  1.54575, 0.1192, 1.01925,  1.9395, 0.11,   0.29605,
                                 2.2698,  0.2315,  2.9898, 0.51655,  0.6621};

namespace {

double grade(Rating rating) {
    return static_cast<double>(static_cast<int>(rating));
}

double clamp_difficulty(double difficulty) {
    return std::clamp(difficulty, MIN_DIFFICULTY, MAX_DIFFICULTY);
}

double clamp_stability(double stability) {
    return std::clamp(stability, MIN_STABILITY, MAX_STABILITY);
}

// The initial difficulty before clamping: the pull back of next_difficulty aims at the
// unclamped value of Easy.
double raw_initial_difficulty(Rating rating, const Weights& w) {
    return w[4] - std::exp(w[5] * (grade(rating) - 1.0)) + 1.0;
}

}  // namespace

double retrievability(double elapsed_days, double stability) {
    return std::pow(1.0 + FACTOR * std::max(0.0, elapsed_days) / stability, DECAY);
}

double next_interval(double stability, double desired_retention) {
    return stability / FACTOR * (std::pow(desired_retention, 1.0 / DECAY) - 1.0);
}

double initial_stability(Rating rating, const Weights& w) {
    return clamp_stability(w[static_cast<int>(rating) - 1]);
}

double initial_difficulty(Rating rating, const Weights& w) {
    return clamp_difficulty(raw_initial_difficulty(rating, w));
}

double next_difficulty(double difficulty, Rating rating, const Weights& w) {
    const double delta = -w[6] * (grade(rating) - 3.0);
    // Linear damping: the closer D is to 10, the less it rises.
    const double moved = difficulty + delta * (10.0 - difficulty) / 9.0;
    const double reverted = w[7] * raw_initial_difficulty(Rating::Easy, w) + (1.0 - w[7]) * moved;
    return clamp_difficulty(reverted);
}

double stability_after_recall(double stability, double difficulty, double retrievability,
                              Rating rating, const Weights& w) {
    const double hard_penalty = rating == Rating::Hard ? w[15] : 1.0;
    const double easy_bonus = rating == Rating::Easy ? w[16] : 1.0;
    return stability *
           (std::exp(w[8]) * (11.0 - difficulty) * std::pow(stability, -w[9]) *
                (std::exp(w[10] * (1.0 - retrievability)) - 1.0) * hard_penalty * easy_bonus +
            1.0);
}

double stability_after_lapse(double stability, double difficulty, double retrievability,
                             const Weights& w) {
    const double long_term = w[11] * std::pow(difficulty, -w[12]) *
                             (std::pow(stability + 1.0, w[13]) - 1.0) *
                             std::exp(w[14] * (1.0 - retrievability));
    const double ceiling = stability / std::exp(w[17] * w[18]);
    return std::min(long_term, ceiling);
}

double short_term_stability(double stability, Rating rating, const Weights& w) {
    return stability * std::exp(w[17] * (grade(rating) - 3.0 + w[18]));
}

MemoryState next_state(const std::optional<MemoryState>& prior, double elapsed_days, Rating rating,
                       const Weights& w) {
    if (!prior)
        return {initial_stability(rating, w), initial_difficulty(rating, w)};
    const double s = prior->stability;
    const double d = prior->difficulty;
    double stability = 0.0;
    if (elapsed_days <= 0.0) {
        stability = short_term_stability(s, rating, w);
    } else {
        const double r = retrievability(elapsed_days, s);
        stability = rating == Rating::Again ? stability_after_lapse(s, d, r, w)
                                            : stability_after_recall(s, d, r, rating, w);
    }
    return {clamp_stability(stability), next_difficulty(d, rating, w)};
}

}  // namespace quelvo::fsrs
