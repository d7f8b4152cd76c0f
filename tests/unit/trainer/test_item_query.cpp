/*
 * Compares two ways to the same item statistics: the database's own tallies and tally_items run
 * over the answers in memory. One loop generates each answer and records it in both forms, as
 * indexes for the memory side and as names and letters for the server, so a difference can only
 * come from the counting or from storing the answers.
 */
#include "test_server_database.h"

#include "analysis/item_figures.h"
#include "trainer/item_query.h"

#include <gtest/gtest.h>

#include <random>

namespace quelvo {
namespace {

// Sittings of a Law paper, half of them REAL EXAMs that also hold Ethics questions: the
// server's tallies of Law equal those added up in memory from the same answers, rest-scores
// over the whole sitting included.
TEST(ItemQuery, ServerTalliesEqualTheOnesAddedUpInMemory) {
    TestServerDatabase server;
    ASSERT_TRUE(server.ok());
    // The seed is fixed and the raw engine output is used with %, not a library distribution, so
    // the same answers arise on each platform and a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> names;
    std::vector<int> keys;
    std::vector<QString> subjects;
    for (int i = 0; i < 16; ++i) {
        names.push_back((i < 10 ? "law-" : "ethics-") + std::to_string(i));
        keys.push_back(static_cast<int>(random() % 4));
        subjects.push_back(i < 10 ? QStringLiteral("Law") : QStringLiteral("Ethics"));
    }
    std::vector<ItemAnswer> in_memory;
    std::vector<TestAnswer> on_server;
    for (int s = 1; s <= 90; ++s) {
        const int skill = static_cast<int>(random() % 10);
        // Odd sittings hold all 16 questions, even ones the 10 of Law. In an odd sitting the
        // rest-score of a Law question therefore covers 15 other answers, 6 of them Ethics.
        const int items = s % 2 ? 16 : 10;
        for (int i = 0; i < items; ++i) {
            // A candidate of skill 7 knows the answer in 7 of 10 cases and otherwise draws evenly
            // from four options and no answer, so a guess can still hit the key.
            int choice =
                static_cast<int>(random() % 10) < skill ? keys[i] : static_cast<int>(random() % 5);
            if (choice == 4)
                choice = NO_OPTION;
            in_memory.push_back({s, i, choice});
            // The server's form of the same choice: 2 becomes C, and no option becomes an empty
            // string.
            const QString letter =
                choice == NO_OPTION ? QStringLiteral("") : QString(QChar('A' + choice));
            on_server.push_back({s, subjects[i], QString::fromStdString(names[i]), letter,
                                 QString(QChar('A' + keys[i]))});
        }
    }
    ASSERT_TRUE(insert_answers(server.owner(), on_server));

    QString why;
    const auto tallies =
        server_item_tallies(server.as(TEST_TRAINER_ROLE), QStringLiteral("Law"), &why);
    ASSERT_TRUE(tallies) << why.toStdString();
    std::vector<ItemTally> expected = tally_items(names, keys, in_memory);
    // The Ethics items had to go through the tally for the rest-scores but are not in the server's
    // answer for Law. They were added last, so keeping the first 10 drops just them.
    expected.resize(10);
    // The server's rows are compared position by position in order of item name.
    std::sort(expected.begin(), expected.end(),
              [](const ItemTally& a, const ItemTally& b) { return a.item < b.item; });
    ASSERT_EQ(tallies->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ItemTally &got = (*tallies)[i], &want = expected[i];
        SCOPED_TRACE(want.item);
        EXPECT_EQ(got.item, want.item);
        EXPECT_EQ(got.key, want.key);
        EXPECT_EQ(got.answers, want.answers);
        EXPECT_EQ(got.correct, want.correct);
        EXPECT_EQ(got.rest_sum, want.rest_sum);
        EXPECT_EQ(got.rest_squares, want.rest_squares);
        EXPECT_EQ(got.correct_rest, want.correct_rest);
        EXPECT_EQ(got.chosen, want.chosen);
        EXPECT_EQ(got.upper_size, want.upper_size);
        EXPECT_EQ(got.upper_correct, want.upper_correct);
        EXPECT_EQ(got.lower_correct, want.lower_correct);
        EXPECT_EQ(got.upper_chosen, want.upper_chosen);
    }
    // Each subject is listed once, in alphabetical order, although Ethics occurs in only half the
    // sittings.
    const auto subjects_seen = server_subjects(server.as(TEST_TRAINER_ROLE), &why);
    ASSERT_TRUE(subjects_seen);
    EXPECT_EQ(*subjects_seen,
              (std::vector<QString>{QStringLiteral("Ethics"), QStringLiteral("Law")}));
}

}  // namespace
}  // namespace quelvo
