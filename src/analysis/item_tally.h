#pragma once

// The sums that item analysis needs, per question: what a server's aggregate query returns and
// what tally_items() adds up from single answers in memory. The figures and flags are worked out
// from these sums alone (item_figures.h), so both roads give the same result.
//
// A sitting is one submitted attempt. An item's score in a sitting is 1 when the chosen option is
// the key, else 0 (no answer counts as wrong). The rest-score of a sitting for an item is the
// sitting's total score without that item. The upper and lower groups of an item are its
// sittings ranked by rest-score, highest first (ties by sitting, lowest id first): the first and
// the last group_size(n) of them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quelvo {

inline constexpr int ITEM_OPTIONS = 4;  // A to D
inline constexpr int NO_OPTION = -1;

// Sittings in each of the upper and lower groups of an item answered in `n` sittings: 27 %,
// rounded half up, in whole numbers so that a database computes the same.
constexpr std::int64_t group_size(std::int64_t n) {
    return (27 * n + 50) / 100;
}

struct ItemTally {
    std::string item;                                 // the question's identity
    int key = 0;                                      // 0..3
    std::int64_t answers = 0;                         // sittings that had the item
    std::int64_t correct = 0;                         // Σx
    std::int64_t rest_sum = 0;                        // Σr
    std::int64_t rest_squares = 0;                    // Σr²
    std::int64_t correct_rest = 0;                    // Σxr
    std::array<std::int64_t, ITEM_OPTIONS> chosen{};  // per option; the rest had no answer
    std::int64_t upper_size = 0, lower_size = 0;
    std::int64_t upper_correct = 0, lower_correct = 0;
    std::array<std::int64_t, ITEM_OPTIONS> upper_chosen{};
};

// One answer: the item's index in the key list, the option chosen (NO_OPTION for none).
struct ItemAnswer {
    std::int64_t sitting = 0;
    int item = 0;
    int choice = NO_OPTION;
};

// The tallies of every item from single answers. `items[i]` names item i and `keys[i]` is its
// key. Every answer counts: a sitting holds each question once.
std::vector<ItemTally> tally_items(const std::vector<std::string>& items,
                                   const std::vector<int>& keys,
                                   const std::vector<ItemAnswer>& answers);

}  // namespace quelvo
