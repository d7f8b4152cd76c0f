// Statistics files that are sound but for one flaw a hand edit or another program can leave:
// a student named twice, a count of the wrong type, a number beyond a double's range, and the
// temporary files of a writer that was killed.
#include "stats_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using testing::practice;
using testing::StatsFolder;

// The flaw occurs at two levels: Ada is repeated among the students, and Law is repeated inside
// Bola. A merge of students alone would still lose one of the Law entries. Ada's second entry also
// brings Maths, which the first lacks.
TEST(StatsStoreMends, AStudentOrAnExamNamedTwiceIsMergedNotDropped) {
    StatsFolder folder;
    folder.write(R"({"students": {
      "Ada": {"Ethics": {"attempts": 2, "best_score": 80.0, "last_score": 60.0,
                         "history": [{"timestamp": "2025-01-01T10:00:00", "score": 80.0},
                                     {"timestamp": "2025-01-03T10:00:00", "score": 60.0}],
                         "mode": "practice"}},
      "Bola": {"Law": {"attempts": 1, "best_score": 40.0, "last_score": 40.0,
                       "history": [{"timestamp": "2025-01-05T10:00:00", "score": 40.0}],
                       "mode": "practice"},
               "Law": {"attempts": 1, "best_score": 45.0, "last_score": 45.0,
                       "history": [{"timestamp": "2025-01-04T10:00:00", "score": 45.0}],
                       "mode": "practice"}},
      "Ada": {"Ethics": {"attempts": 1, "best_score": 70.0, "last_score": 70.0,
                         "history": [{"timestamp": "2025-01-02T10:00:00", "score": 70.0}],
                         "mode": "real"},
              "Maths": {"attempts": 1, "best_score": 50.0, "last_score": 50.0,
                        "history": [{"timestamp": "2025-01-02T11:00:00", "score": 50.0}],
                        "mode": "practice"}}}})");
    auto store = folder.open_store();
    ASSERT_EQ(folder.lines.size(), 1);
    // One line covers both flaws and gives student names only: Bola is listed although it is his
    // exam, not he, that appears twice.
    EXPECT_EQ(folder.lines[0], "[WARN] " + folder.path() +
                                   " lists Ada, Bola more than once; their entries were merged");
    // Every attempt of both entries counts; the last score is the latest attempt's.
    const AttemptFigures ethics = store->attempt_info("Ada", "Ethics");
    // Two attempts plus one make 3, and the best is the higher of 80 and 70. The last score is 60,
    // from 3 January, although the entry of 2 January stands later in the file.
    EXPECT_EQ(ethics.attempts, 3);
    EXPECT_EQ(ethics.best, 80.0);
    EXPECT_EQ(ethics.last, 60.0);
    EXPECT_EQ(store->attempt_info("Ada", "Maths").attempts, 1);
    const AttemptFigures law = store->attempt_info("Bola", "Law");
    // Here the order in the file is the reverse of the order in time: 45 is written second but
    // dates from 4 January, so 40 from 5 January is the last score.
    EXPECT_EQ(law.attempts, 2);
    EXPECT_EQ(law.best, 45.0);
    EXPECT_EQ(law.last, 40.0);

    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 65)), 4);
    const QByteArray text = folder.read();
    // Counted in the raw text, because parsing can fold a repeated member into one and hide it.
    EXPECT_EQ(text.count("\"Ada\":"), 1);
    EXPECT_EQ(text.count("\"Law\":"), 1);
    const auto doc = folder.parsed();
    const auto& history = doc["students"]["Ada"]["Ethics"]["history"];
    ASSERT_EQ(history.size(), 4u);
    // The merged history is in order of time, 80, 70, 60 for 1 to 3 January, and not one entry's
    // records after the other's. The new result follows as the fourth.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(history[i]["score"], (std::vector<double>{80.0, 70.0, 60.0}[i]));
    EXPECT_EQ(doc["students"]["Ada"]["Ethics"]["attempts"], 4);
    EXPECT_EQ(doc["students"]["Ada"]["Maths"]["attempts"], 1);
    EXPECT_EQ(doc["students"]["Bola"]["Law"]["history"].size(), 2u);
    // The file as written is the document in its one layout.
    EXPECT_EQ(text.toStdString(), StatsStore::serialize(store->document()));
}

TEST(StatsStoreMends, ACountThatIsNotANumberIsReadFromTheHistory) {
    struct Case {
        const char* attempts;  // the member's JSON text
        int before;
    };
    // A count is used only when it is a plain number that makes sense; otherwise the four history
    // records are counted. The quoted "3" is not converted and true is not taken as 1. The 7 is
    // believed although it exceeds the history, since the count may be higher than the records
    // kept.
    const Case cases[] = {{R"("3")", 4}, {"null", 4}, {"true", 4}, {"[3]", 4}, {"-2", 4}, {"7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attempts);
        StatsFolder folder;
        QByteArray history;
        // The day is a single digit after a fixed 0, giving 2025-01-01 to 2025-01-04, so this form
        // works for at most nine records.
        for (int i = 0; i < 4; ++i)
            history += QByteArray(i ? "," : "") + R"({"timestamp": "2025-01-0)" +
                       QByteArray::number(i + 1) + R"(T10:00:00", "score": 50.0})";
        folder.write(R"({"students": {"Ada": {"Ethics": {"attempts": )" + QByteArray(c.attempts) +
                     R"(, "history": [)" + history + "]}}}}");
        auto store = folder.open_store();
        EXPECT_EQ(store->attempt_info("Ada", "Ethics").attempts, c.before);
        // Recording goes on from the count as it was read: "3" leads to 5, while 7 leads to 8.
        EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 60)), c.before + 1);
        const auto entry = folder.parsed()["students"]["Ada"]["Ethics"];
        EXPECT_EQ(entry["attempts"], c.before + 1);
        // The history gains one record whatever the count was, so the last case ends with 8
        // attempts and 5 records; the two are not forced to agree.
        EXPECT_EQ(entry["history"].size(), 5u);
    }
}

TEST(StatsStoreMends, ANumberBeyondRangeIsReadAsEmptyAndTheFileKept) {
    StatsFolder folder;
    // A double ends near 1.8e308, so 1e400 cannot be held. Three values are out of range: the best
    // score, the last score and the score in the history. The note has the same digits inside a
    // string, around an escaped quote, and must not be counted or changed. 1e-400 is too small
    // rather than too large and reads as 0.
    folder.write(R"({"students": {
      "Ada": {"Ethics": {"attempts": 1, "best_score": 1e400, "last_score": -1E+400,
                         "history": [{"timestamp": "2025-01-01T10:00:00", "score": 1e400,
                                      "note": "1e400 \" 1e400", "tiny": 1e-400}],
                         "mode": "practice"}},
      "Bola": {"Law": {"attempts": 2, "best_score": 40.5, "last_score": 40.5,
                       "history": [], "mode": "practice"}}}})");
    auto store = folder.open_store();
    ASSERT_EQ(folder.lines.size(), 1);
    EXPECT_EQ(folder.lines[0], "[WARN] " + folder.path() +
                                   " holds 3 number(s) too large to read; they are read as "
                                   "empty values");
    EXPECT_EQ(store->attempt_info("Bola", "Law").best, 40.5);
    const AttemptFigures ethics = store->attempt_info("Ada", "Ethics");
    EXPECT_EQ(ethics.attempts, 1);
    // A best score that could not be read is absent, not 0, while the count beside it is still
    // used. The 55 recorded next therefore becomes the best score and the attempt is number 2.
    EXPECT_FALSE(ethics.best);
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 55)), 2);
    EXPECT_EQ(folder.entries(), QStringList{"quelvo_stats.json"});  // nothing set aside
    const auto doc = folder.parsed();
    const auto& entry = doc["students"]["Ada"]["Ethics"];
    EXPECT_EQ(entry["best_score"], 55.0);
    // The record stays in its place with an empty score; it is not dropped from the history.
    EXPECT_TRUE(entry["history"][0]["score"].is_null());
    EXPECT_EQ(entry["history"][0]["note"], "1e400 \" 1e400");
    EXPECT_EQ(entry["history"][0]["tiny"], 0.0);
    EXPECT_EQ(doc["students"]["Bola"]["Law"]["attempts"], 2);
}

TEST(StatsStoreMends, TemporaryFilesOfAKilledWriterAreRemovedWhenTheStoreOpens) {
    StatsFolder folder;
    folder.write(R"({"students": {}})");
    // Both end in a dot and six letters or digits. Length alone cannot decide, since "backup"
    // below has six letters too and must stay.
    const QStringList ours = {"quelvo_stats.json.a7Xk2Q", "quelvo_stats.json.ZZZZZZ"};
    // Names that only look alike: another length, another file's, a plain word, not ours.
    const QStringList others = {"quelvo_stats.json.a7Xk2", "quelvo_stats.json.backup",
                                "quelvo_stats.json.a7Xk2Q7", "other.json.a7Xk2Q",
                                "quelvo_stats.json.unreadable-20250307-140509"};
    // Files of both lists get the same cut-off content, so only the name can tell them apart.
    for (const QString& name : ours + others) {
        QFile file(QDir(folder.dir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"stud");
    }
    // Opening is enough to clear the leftovers; no result has to be recorded first.
    auto store = folder.open_store();
    QStringList expected = others;
    expected << "quelvo_stats.json";
    // The comparison is by position, so the expected names need the sorted order that the folder's
    // listing has.
    expected.sort();
    EXPECT_EQ(folder.entries(), expected);
    // The removal is silent: it adds no line to the log.
    EXPECT_TRUE(folder.lines.isEmpty());
}

}  // namespace
}  // namespace quelvo
