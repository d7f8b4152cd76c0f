/*
 * Turns the sums of one ItemTally into ItemFigures, without going back to single answers.
 * item_figures fills the shares and the correlation first, then flags_of compares them with the
 * limits in the header. The flags are turned into words separately, by flag_reason and
 * flag_reasons.
 */
#include "analysis/item_figures.h"

#include <algorithm>
#include <cmath>

namespace quelvo {
namespace {

double share(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// Pearson's correlation of the 0/1 score with the rest-score, from the sums (x² = x). The sums
// are whole numbers, exact in a double far beyond any real cohort.
std::optional<double> point_biserial(const ItemTally& t) {
    const double n = static_cast<double>(t.answers);
    const double sx = static_cast<double>(t.correct);
    const double sr = static_cast<double>(t.rest_sum);
    // Both variances are scaled by n², which cancels in the quotient. var_x is 0 when everyone was
    // right or everyone wrong, and the test below then avoids a division by zero.
    const double var_x = n * sx - sx * sx;
    const double var_r = n * static_cast<double>(t.rest_squares) - sr * sr;
    if (t.answers < 2 || var_x <= 0.0 || var_r <= 0.0)
        return std::nullopt;
    // Scores 1, 1, 0, 0 with rest-scores 3, 2, 1, 0 give variances 4 and 20 and a covariance of 4
    // * 5 - 2 * 6 = 8, so the result is 8 / √80, about 0.89.
    const double cov = n * static_cast<double>(t.correct_rest) - sx * sr;
    return cov / std::sqrt(var_x * var_r);
}

// A distractor that the upper group chose more often than the key.
bool key_may_be_wrong(const ItemTally& t) {
    // A key outside the options would index past the array. Below, a tie with the key does not
    // count.
    if (t.key < 0 || t.key >= ITEM_OPTIONS)
        return false;
    for (int o = 0; o < ITEM_OPTIONS; ++o)
        if (o != t.key && t.upper_chosen[o] > t.upper_chosen[t.key])
            return true;
    return false;
}

std::vector<ItemFlag> flags_of(const ItemTally& t, const ItemFigures& f) {
    // Too few answers suppress every other flag, since the figures would rest on too small a
    // sample.
    if (t.answers < MIN_ANSWERS)
        return {ItemFlag::few_answers};
    std::vector<ItemFlag> flags;
    if (key_may_be_wrong(t))
        flags.push_back(ItemFlag::key_may_be_wrong);
    // The limits themselves pass: 27 right of 30 is exactly 0.9 and not too easy, 28 is.
    if (f.facility > TOO_EASY_ABOVE)
        flags.push_back(ItemFlag::too_easy);
    if (f.facility < TOO_HARD_BELOW)
        flags.push_back(ItemFlag::too_hard);
    if (f.point_biserial && *f.point_biserial < DISCRIMINATES_FROM)
        flags.push_back(ItemFlag::does_not_discriminate);
    return flags;
}

}  // namespace

const char* flag_reason(ItemFlag flag) {
    switch (flag) {
        case ItemFlag::key_may_be_wrong:
            return "key may be wrong";
        case ItemFlag::too_easy:
            return "too easy";
        case ItemFlag::too_hard:
            return "too hard";
        case ItemFlag::does_not_discriminate:
            return "does not discriminate";
        case ItemFlag::few_answers:
            return "needs ≥ 30 answers";
    }
    return "";
}

ItemFigures item_figures(const ItemTally& t) {
    ItemFigures f;
    f.item = t.item;
    f.key = t.key;
    f.answers = t.answers;
    f.facility = share(t.correct, t.answers);
    f.point_biserial = point_biserial(t);
    if (t.upper_size > 0 && t.lower_size > 0)
        f.upper_lower = share(t.upper_correct, t.upper_size) - share(t.lower_correct, t.lower_size);
    std::int64_t chosen = 0;
    for (int o = 0; o < ITEM_OPTIONS; ++o) {
        f.shares[o] = share(t.chosen[o], t.answers);
        chosen += t.chosen[o];
    }
    f.no_answer_share = share(t.answers - chosen, t.answers);
    // Must come last, because the flags read the facility and the correlation set above.
    f.flags = flags_of(t, f);
    return f;
}

std::string flag_reasons(const std::vector<ItemFlag>& flags) {
    std::string out;
    for (ItemFlag flag : flags) {
        if (!out.empty())
            out += "; ";
        out += flag_reason(flag);
    }
    return out;
}

}  // namespace quelvo
