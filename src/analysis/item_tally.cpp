/*
 * Adds single answers up into one ItemTally per key. scored_answers first marks each answer right
 * or wrong and groups it by item; tally_items then totals each sitting over all items, and only
 * after that can it work out rest-scores and sums. add_groups finally ranks an item's rows to fill
 * its upper and lower groups.
 */
#include "analysis/item_tally.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace quelvo {
namespace {

// One answer to an item, with x as its 0/1 score. `rest` stays 0 until tally_items knows the
// sitting's total.
struct Scored {
    std::int64_t sitting;
    int choice;
    int x;
    std::int64_t rest = 0;
};

// The answers with their scores, grouped by item.
std::vector<std::vector<Scored>> scored_answers(const std::vector<int>& keys,
                                                const std::vector<ItemAnswer>& answers) {
    std::vector<std::vector<Scored>> by_item(keys.size());
    for (const ItemAnswer& a : answers) {
        if (a.item < 0 || a.item >= static_cast<int>(keys.size()))
            continue;
        // An unknown choice is kept as unanswered, so it still counts among the answers, whereas
        // an unknown item is dropped.
        const int choice = a.choice >= 0 && a.choice < ITEM_OPTIONS ? a.choice : NO_OPTION;
        by_item[a.item].push_back({a.sitting, choice, choice == keys[a.item] ? 1 : 0});
    }
    return by_item;
}

void add_groups(ItemTally& t, std::vector<Scored>& rows) {
    // The tie-break by sitting makes the groups independent of the order in which answers arrive.
    std::sort(rows.begin(), rows.end(), [](const Scored& a, const Scored& b) {
        return a.rest != b.rest ? a.rest > b.rest : a.sitting < b.sitting;
    });
    const std::int64_t n = static_cast<std::int64_t>(rows.size());
    const std::int64_t g = group_size(n);
    t.upper_size = t.lower_size = g;
    // One index walks in from both ends: with 10 rows g is 3, so the upper group is rows 0 to 2
    // and the lower is rows 9, 8 and 7.
    for (std::int64_t i = 0; i < g; ++i) {
        const Scored& up = rows[i];
        t.upper_correct += up.x;
        if (up.choice != NO_OPTION)
            ++t.upper_chosen[up.choice];
        t.lower_correct += rows[n - 1 - i].x;
    }
}

}  // namespace

std::vector<ItemTally> tally_items(const std::vector<std::string>& items,
                                   const std::vector<int>& keys,
                                   const std::vector<ItemAnswer>& answers) {
    std::vector<std::vector<Scored>> by_item = scored_answers(keys, answers);
    // Needs every item's rows before the loop below starts, or the rest-scores would miss later
    // items.
    std::unordered_map<std::int64_t, std::int64_t> totals;
    for (const auto& rows : by_item)
        for (const Scored& s : rows)
            totals[s.sitting] += s.x;

    std::vector<ItemTally> tallies(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ItemTally& t = tallies[i];
        t.item = i < items.size() ? items[i] : std::string();
        t.key = keys[i];
        for (Scored& s : by_item[i]) {
            // A sitting with 7 right has a rest-score of 6 for an item it got right and 7 for one
            // it got wrong.
            s.rest = totals[s.sitting] - s.x;
            ++t.answers;
            t.correct += s.x;
            t.rest_sum += s.rest;
            t.rest_squares += s.rest * s.rest;
            t.correct_rest += s.x * s.rest;
            if (s.choice != NO_OPTION)
                ++t.chosen[s.choice];
        }
        add_groups(t, by_item[i]);
    }
    return tallies;
}

}  // namespace quelvo
