/*
 * Checks the audit printout, the subject catalogue, the split into general and professional
 * subjects, and the shuffled pools. The banks are built in memory, without files. The catalogue
 * test pins counts and row positions, so adding, moving or renaming a subject can mean updating
 * its numbers.
 */
#include "bank/bank_loader.h"
#include "bank/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quelvo {
namespace {

// The key is stored exactly as given, so a test can pass a malformed one.
QuestionItem record(const QString& q, const QString& correct) {
    return QuestionItem{q, {"a", "b", "c", "d"}, correct, std::nullopt, {}};
}

TEST(Audit, PrintsEverySubjectBetweenFrames) {
    // " d " counts as good, so letter case and surrounding spaces do not matter. In the last
    // subject "E" and "" are bad and "b" is good, which gives bad=2.
    const QuestionBank bank = {
        {"Leadership", {record("1", "A"), record("2", " d ")}},
        {"Empty", {}},
        {"Hand-made", {record("1", "E"), record("2", ""), record("3", "b")}}};
    QString out;
    audit_loaded_subjects(bank, [&](const QString& line) { out += line + "\n"; });
    EXPECT_EQ(out,
              "\n=== QUELVO Question Bank Audit ===\n"
              "Leadership: total=2, bad=0\n"
              "Empty: total=0, bad=0\n"
              "Hand-made: total=3, bad=2\n"
              "=== Audit Complete ===\n\n");
}

TEST(Catalogue, NinetySixSubjectsTwentyGeneral) {
    const auto& rows = subject_catalogue();
    int general = 0;
    for (const auto& row : rows)
        general += is_professional_subject(display_name(row)) ? 0 : 1;
    EXPECT_EQ(general, 20);
    // Row 14 is one of the exceptions counted below: its file name is shorter than its display
    // name plus ".json".
    EXPECT_EQ(display_name(rows[14]), "Financial Regulations Core & Scenario-Based");
    EXPECT_EQ(preferred_file_name(rows[14]), "Financial Regulations Core.json");
    EXPECT_EQ(preferred_file_name(rows[77]), "Nursing_Profession.json");
    EXPECT_EQ(preferred_file_name(rows[0]), "Nigeria Current Affairs.json");
    int exceptions = 0;
    for (const auto& row : rows)
        exceptions += preferred_file_name(row) != display_name(row) + ".json";
    EXPECT_EQ(exceptions, 22);
}

TEST(Classification, ProfessionSuffix) {
    EXPECT_TRUE(is_professional_subject("Public Affairs and Customer Service Profession"));
    // Upper case and a trailing space still match.
    EXPECT_TRUE(is_professional_subject("Something PROFESSION "));
    // Ending in "PRO" is not enough; the whole word is needed.
    EXPECT_FALSE(is_professional_subject("General Knowledge COMPRO"));
    EXPECT_FALSE(is_professional_subject("Public Procurement General"));
}

TEST(ShuffledPools, SameRecordsInSomeOrder) {
    QuestionList list;
    for (int i = 0; i < 50; ++i)
        list.push_back(record(QString::number(i), "A"));
    const QuestionBank bank = {{"S", list}, {"Empty", {}}};
    // The fixed seed keeps the run repeatable; with a random one, the check that the order changed
    // could in principle fail by chance.
    std::mt19937_64 rng(7);
    auto pools = make_shuffled_pools(bank, rng);
    ASSERT_EQ(pools.size(), 2u);
    EXPECT_TRUE(pools["Empty"].empty());
    EXPECT_NE(pools["S"], list);
    EXPECT_TRUE(std::is_permutation(pools["S"].begin(), pools["S"].end(), list.begin()));
}

}  // namespace
}  // namespace quelvo
