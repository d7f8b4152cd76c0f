#include "analysis/item_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace quelvo {
namespace {

// Uniform in (0, 1) and standard normal numbers from the raw engine output, so that the cohort
// is the same with every standard library.
class Draw {
  public:
    explicit Draw(std::uint32_t seed) : _engine(seed) {}
    double uniform() { return (static_cast<double>(_engine()) + 0.5) / 4294967296.0; }
    double normal() {
        const double u = uniform(), v = uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

  private:
    std::mt19937 _engine;
};

constexpr int STUDENTS = 500;
constexpr int ITEMS = 40;
constexpr int WRONG_KEY = 7;   // its key names a distractor; option A is the right answer
constexpr int GIVE_AWAY = 23;  // answered right by nearly everybody, whatever their ability

// Students of known ability answer items of known difficulty: right with chance
// 1/4 + 3/4 · logistic(1.7 (θ − b)), else one of the three other options at random.
std::vector<ItemFigures> synthetic_cohort() {
    Draw draw(20261221);
    std::vector<std::string> names;
    std::vector<int> keys;
    std::vector<double> difficulty;
    for (int i = 0; i < ITEMS; ++i) {
        names.push_back("item" + std::to_string(i));
        keys.push_back(i == WRONG_KEY ? 1 : i % ITEM_OPTIONS);
        difficulty.push_back(-1.2 + 2.4 * i / (ITEMS - 1));
    }
    std::vector<ItemAnswer> answers;
    for (int s = 0; s < STUDENTS; ++s) {
        const double ability = draw.normal();
        for (int i = 0; i < ITEMS; ++i) {
            const int right = i == WRONG_KEY ? 0 : keys[i];
            double p = 0.25 + 0.75 / (1.0 + std::exp(-1.7 * (ability - difficulty[i])));
            if (i == GIVE_AWAY)
                p = 0.98;
            int choice = right;
            if (draw.uniform() >= p)
                choice = (right + 1 + static_cast<int>(draw.uniform() * 3)) % ITEM_OPTIONS;
            answers.push_back({s, i, choice});
        }
    }
    std::vector<ItemFigures> out;
    for (const ItemTally& t : tally_items(names, keys, answers))
        out.push_back(item_figures(t));
    return out;
}

bool has(const ItemFigures& f, ItemFlag flag) {
    return std::find(f.flags.begin(), f.flags.end(), flag) != f.flags.end();
}

TEST(SyntheticCohort, FindsThePlantedItemsAndNoSoundOne) {
    const std::vector<ItemFigures> items = synthetic_cohort();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(ITEMS));

    EXPECT_TRUE(has(items[WRONG_KEY], ItemFlag::key_may_be_wrong))
        << flag_reasons(items[WRONG_KEY].flags);
    EXPECT_LT(*items[WRONG_KEY].point_biserial, 0.0);
    EXPECT_TRUE(has(items[GIVE_AWAY], ItemFlag::too_easy)) << flag_reasons(items[GIVE_AWAY].flags);
    EXPECT_FALSE(has(items[GIVE_AWAY], ItemFlag::key_may_be_wrong));

    for (int i = 0; i < ITEMS; ++i) {
        if (i == WRONG_KEY || i == GIVE_AWAY)
            continue;
        SCOPED_TRACE(items[i].item);
        EXPECT_EQ(items[i].answers, STUDENTS);
        EXPECT_EQ(flag_reasons(items[i].flags), "");
        // Harder items are answered right less often: the figures follow the model.
        if (i > 0 && i - 1 != WRONG_KEY && i - 1 != GIVE_AWAY) {
            EXPECT_LT(items[i].facility, items[i - 1].facility + 0.08);
        }
        EXPECT_GT(*items[i].upper_lower, 0.15);
    }
}

}  // namespace
}  // namespace quelvo
