#pragma once

// Item analysis of one question from its tally: facility, discrimination (the point-biserial
// correlation of the item with the rest-score, and the upper–lower 27 % index), the share of
// each option, and flags with a plain reason.

#include "analysis/item_tally.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace quelvo {

inline constexpr std::int64_t MIN_ANSWERS = 30;
inline constexpr double TOO_EASY_ABOVE = 0.9;
inline constexpr double TOO_HARD_BELOW = 0.2;
inline constexpr double DISCRIMINATES_FROM = 0.15;

enum class ItemFlag { key_may_be_wrong, too_easy, too_hard, does_not_discriminate, few_answers };

// The flag's plain reason, as shown and exported.
const char* flag_reason(ItemFlag flag);

struct ItemFigures {
    std::string item;
    int key = 0;
    std::int64_t answers = 0;
    double facility = 0.0;                      // share correct; 0 without answers
    std::optional<double> point_biserial;       // none when item or rest-score does not vary
    std::optional<double> upper_lower;          // none without a group
    std::array<double, ITEM_OPTIONS> shares{};  // share choosing each option
    double no_answer_share = 0.0;
    std::vector<ItemFlag> flags;  // in the order of ItemFlag
};

ItemFigures item_figures(const ItemTally& tally);

// The reasons of the flags joined by "; ", empty for a sound item.
std::string flag_reasons(const std::vector<ItemFlag>& flags);

}  // namespace quelvo
