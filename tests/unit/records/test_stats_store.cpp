/*
 * Checks the statistics store through the file it writes, the figures it returns and the lines it
 * reports. Each test works in its own folder with a clock the test can set. A store takes in the
 * file when it is opened; recording an exam then updates the document in memory and writes it out,
 * while a look-up changes memory alone. Several tests put hand-written JSON in place first, and
 * that must happen before the store is opened.
 */
#include "stats_test_support.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using testing::practice;
using testing::StatsFolder;

// The letter ọ̀ has no single code point, so it needs a combining mark, which must reach the file
// unchanged.
const QString YORUBA = QString::fromUtf8("Adébáyọ̀ Ọlá");
// The emoji takes two UTF-16 units in a QString and four bytes in UTF-8, so a conversion that
// splits the pair would change the bytes.
const QString EMOJI_RTL = QString::fromUtf8("Ẹniọlá 😀 שלום");

TEST(StatsStore, FileMatchesTheGoldenLayoutByteForByte) {
    StatsFolder folder;
    auto store = folder.open_store();
    // Sets the time for the next recording, so it must be called before it. The 999 ms would
    // expose rounding: 23:59:59.999 on the 9th would become the 10th.
    auto at = [&](int day, int h, int m, int s) {
        folder.clock_now = QDateTime(QDate(2025, 3, day), QTime(h, m, s, 999));
    };
    const QString ca = QStringLiteral("Current Affairs");
    at(7, 14, 5, 9);
    // The five figures are total, attempted, correct, wrong and score. The returned number is the
    // attempt count for this student and subject.
    EXPECT_EQ(store->record_exam_result(YORUBA, {ca, {100, 70, 60, 10, 60}, "practice", {}}), 1);
    at(7, 15, 0, 0);
    EXPECT_EQ(store->record_exam_result(YORUBA, {ca, {100, 90, 80, 10, 80}, "practice", {}}), 2);
    at(8, 9, 30, 45);
    // 70 comes after 80, so the best and the last score differ in the finished entry.
    EXPECT_EQ(store->record_exam_result(YORUBA, {ca, {100, 85, 70, 15, 70}, "practice", {}}), 3);
    // A clock in UTC still gives the bare local form.
    folder.clock_now = QDateTime(QDate(2025, 3, 8), QTime(10, 0, 0), Qt::UTC);
    store->record_exam_result(QString(), {"REAL EXAM", {70, 60, 56, 4, 80}, "real", {}});

    SimulationAnalytics analytics;
    analytics.per_subject = {{"Psychometrics", {7, 5}},
                             {"Civil Service Rules", {3, 1}},
                             {QString::fromUtf8("Financial Regulations – Basics"), {90, 23}}};
    analytics.weakest_subjects = {QString::fromUtf8("Financial Regulations – Basics")};
    const QString sim = QStringLiteral("Simulation Exam");
    at(9, 23, 59, 59);
    store->record_exam_result(EMOJI_RTL, {sim, {100, 100, 29, 71, 29}, "simulation", analytics});
    // Without analytics the entry loses "last_analytics"; the first record keeps its own.
    folder.clock_now = QDateTime(QDate(2025, 3, 10), QTime(0, 0, 1));
    EXPECT_EQ(store->record_exam_result(EMOJI_RTL, {sim, {100, 60, 50, 10, 50}, "simulation", {}}),
              2);

    const QByteArray golden = folder.read(testing::data_file("golden_stats.json"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(folder.read().toStdString(), golden.toStdString());
    // Serializing the document in memory must give the same bytes as the file, so the two have not
    // drifted apart.
    EXPECT_EQ(StatsStore::serialize(store->document()), golden.toStdString());
    EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
    // Nothing but the statistics file is left behind (no lock, no temporary file).
    EXPECT_EQ(folder.entries(), QStringList{"quelvo_stats.json"});
}

TEST(StatsStore, AttemptInfoBeforeAndAfterRecording) {
    StatsFolder folder;
    auto store = folder.open_store();
    const AttemptFigures none = store->attempt_info("Ada", "Ethics");
    EXPECT_EQ(none.attempts, 0);
    EXPECT_FALSE(none.best);
    EXPECT_FALSE(none.last);
    // A look-up creates the node in memory only.
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
    EXPECT_TRUE(store->document().at("students").contains("Ada"));

    // The highest score is in the middle, so a best that merely followed the last or the first
    // score would be noticed.
    for (double score : {60.0, 80.0, 70.0})
        store->record_exam_result("Ada", practice("Ethics", score));
    const AttemptFigures after = store->attempt_info("Ada", "Ethics");
    EXPECT_EQ(after.attempts, 3);
    EXPECT_EQ(after.best, 80.0);
    EXPECT_EQ(after.last, 70.0);
    EXPECT_EQ(store->attempt_info("Ada", "Other").attempts, 0);
    EXPECT_EQ(store->attempt_info("", "Ethics").attempts, 0);

    // A new store reads the figures back from the file.
    auto reopened = folder.open_store();
    EXPECT_EQ(reopened->attempt_info("Ada", "Ethics").attempts, 3);
    EXPECT_EQ(reopened->attempt_info("Ada", "Ethics").best, 80.0);
}

TEST(StatsStore, FileIsReadOnceWhenTheStoreIsMade) {
    StatsFolder folder;
    folder.write(R"({"students": {"Ada": {"Ethics": {"attempts": 4}}}})");
    auto store = folder.open_store();
    folder.write(R"({"students": {"Ada": {"Ethics": {"attempts": 9}}}})");
    // The look-up gives 4, not 9: a change made to the file after opening does not show in it.
    EXPECT_EQ(store->attempt_info("Ada", "Ethics").attempts, 4);
}

TEST(StatsStore, EqualScoreKeepsTheStoredBest) {
    StatsFolder folder;
    folder.write(R"({"students": {"Ada": {"Ethics": {"attempts": 1, "best_score": 80,
                 "last_score": 80, "history": [{"score": 80}], "mode": "practice"}}}})");
    auto store = folder.open_store();
    // A new score replaces the best only when it is higher. Here 80.0 equals the stored 80, so
    // only the last score, the count and the history move on.
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 80)), 2);
    const auto entry = folder.parsed()["students"]["Ada"]["Ethics"];
    // The stored best stays exactly as it was written (an integer here).
    EXPECT_EQ(entry["best_score"].dump(), "80");
    EXPECT_EQ(entry["last_score"].dump(), "80.0");
    EXPECT_EQ(entry["history"].size(), 2u);
}

TEST(StatsStore, TopLevelMembersSurviveAndEntryMembersAreRebuilt) {
    StatsFolder folder;
    folder.write(R"({"version": 3, "students": {"Ada": {"Ethics": {"note": "mine",
                 "last_analytics": {"per_subject": {}, "weakest_subjects": []},
                 "attempts": 1}}, "Bola": {"Law": {"attempts": 2}}}, "zz": [1, 2]})");
    auto store = folder.open_store();
    // The entry is built anew from known members, so "note" and the old analytics go. The count
    // continues from 1 to 2, but the entry had no history, so that list holds just the new
    // attempt. Bola's entry is not touched.
    store->record_exam_result("Ada", practice("Ethics", 50));
    const auto doc = folder.parsed();
    // Comparing the dumped text also tells 50.0 from 50, which the JSON library treats as equal
    // numbers.
    EXPECT_EQ(doc.dump(), nlohmann::ordered_json::parse(R"({"version": 3, "students": {
        "Ada": {"Ethics": {"attempts": 2, "best_score": 50.0, "last_score": 50.0,
                 "history": [{"timestamp": "2025-03-07T14:05:09", "score": 50.0, "total": 100,
                   "attempted": 50, "correct": 50, "wrong": 0, "mode": "practice"}],
                 "mode": "practice"}},
        "Bola": {"Law": {"attempts": 2}}}, "zz": [1, 2]})")
                              .dump());
}

TEST(StatsStore, StudentsThatIsNotAnObjectIsReplaced) {
    StatsFolder folder;
    folder.write(R"({"students": [1, 2], "keep": true})");
    auto store = folder.open_store();
    // A look-up on the unusable array gives zero attempts instead of failing, and the recording
    // after it starts at 1.
    EXPECT_EQ(store->attempt_info("Ada", "Ethics").attempts, 0);
    store->record_exam_result("Ada", practice("Ethics", 50));
    const auto doc = folder.parsed();
    EXPECT_EQ(doc["keep"], true);
    EXPECT_EQ(doc["students"]["Ada"]["Ethics"]["attempts"], 1);
}

TEST(StatsStore, SaveWithoutAttemptsWritesTheDocument) {
    StatsFolder folder;
    auto store = folder.open_store();
    EXPECT_TRUE(store->save());
    // The layout is fixed to the byte: two spaces of indent and no newline at the end.
    EXPECT_EQ(folder.read(), QByteArray("{\n  \"students\": {}\n}"));
}

}  // namespace
}  // namespace quelvo
