// What the store does to keep every recorded attempt: atomic replacement, unreadable files set
// aside, damaged entries read as empty, failed writes reported and retried, and two writers on
// one file merged under a lock.
#include "stats_test_support.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include "records/replacing_file.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using testing::practice;
using testing::StatsFolder;

// The spacing and the line break are part of the value, so comparing a file with it shows whether
// even one byte was rewritten.
const QByteArray ONE_ATTEMPT =
    R"({"students": {"Ada": {"Ethics": {"attempts": 1, "best_score": 40.0, "last_score": 40.0,
    "history": [{"score": 40.0}], "mode": "practice"}}}})";

// A writer in a process of its own (stats_writer_child), started with `args` after the file.
class WriterProcess {
  public:
    // The process is started without waiting for it, so two writers made one after the other run
    // at the same time. Its error output goes to the test's own, where a failure in the child can
    // be read.
    WriterProcess(const QString& file, const QStringList& args) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(QUELVO_STATS_WRITER_CHILD), QStringList{file} + args);
    }
    // Waits up to two minutes and gives false on a timeout. The exit checks below mean something
    // only after this has returned true.
    bool finished() { return process_.waitForFinished(120000); }
    // Ended abruptly, as a crash or a kill ends it, without running any of its clean-up.
    bool killed() const {
#ifdef _WIN32
        // Windows keeps no signal for a killed process, only the exit code it was ended with, so
        // an agreed code marks the kill.
        return process_.exitCode() == static_cast<int>(testing::KILLED_EXIT_CODE);
#else
        // Here a process ended by a signal is reported as a crash, whatever its exit code.
        return process_.exitStatus() == QProcess::CrashExit;
#endif
    }
    // The exit code counts only after a normal exit, so both are checked.
    bool succeeded() const {
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

  private:
    // Destroying a QProcess kills a process that still runs, so a test left early by a failed
    // ASSERT does not leave its writer behind.
    QProcess process_;
};

TEST(StatsStoreSafety, AWriterKilledBeforeTheRenameLeavesTheOldFileWhole) {
    StatsFolder folder;
    folder.write(ONE_ATTEMPT);
    // Both kills happen in the same folder, so the second writer also starts among whatever the
    // first one left.
    for (const bool half_written : {false, true}) {
        SCOPED_TRACE(half_written ? "killed mid-write" : "killed before commit");
        WriterProcess writer(folder.path(),
                             {half_written ? "kill-mid-write" : "kill-before-commit", "Ada"});
        ASSERT_TRUE(writer.finished());
        EXPECT_TRUE(writer.killed());
        EXPECT_EQ(folder.read(), ONE_ATTEMPT);
    }
    // The dead writer's lock is stale: the next store takes it over, removes what the dead
    // writer left (on Windows its temporary file NAME.XXXXXX; Linux writes into an unnamed
    // file that goes with the process), and its recording completes.
    auto store = folder.open_store();
    // The count is 2, the attempt in the file plus this one: neither killed writer's attempt was
    // counted.
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 90)), 2);
    EXPECT_EQ(folder.parsed()["students"]["Ada"]["Ethics"]["best_score"], 90.0);
    EXPECT_EQ(folder.entries(), QStringList{"quelvo_stats.json"});
}

TEST(StatsStoreSafety, AFailedCommitIsReportedKeptAndWrittenNextTime) {
    StatsFolder folder;
    folder.write(ONE_ATTEMPT);
    auto store = folder.open_store();
    // Cancelling the file just before its commit makes the commit fail, with no need for a full
    // disk or a locked folder.
    store->set_before_commit([](ReplacingFile& file) { file.cancelWriting(); });
    // The caller still gets the new count, since the attempt is kept in memory while the file
    // stays at one attempt.
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 60)), 2);
    EXPECT_EQ(folder.read(), ONE_ATTEMPT);
    ASSERT_EQ(folder.lines.size(), 1);
    EXPECT_TRUE(folder.lines[0].startsWith("[ERROR] Could not write statistics file " +
                                           folder.path() + ": "))
        << folder.lines[0].toStdString();
    // The failed attempt is counted as unsaved, yet queries already include it.
    EXPECT_EQ(store->unsaved_attempts(), 1u);
    EXPECT_EQ(store->attempt_info("Ada", "Ethics").last, 60.0);

    store->set_before_commit(nullptr);
    // This write carries the kept attempt as well: the history becomes 40, 60, 70, so the 60
    // stands at index 1 and nothing is left unsaved.
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 70)), 3);
    EXPECT_EQ(store->unsaved_attempts(), 0u);
    const auto entry = folder.parsed()["students"]["Ada"]["Ethics"];
    EXPECT_EQ(entry["attempts"], 3);
    ASSERT_EQ(entry["history"].size(), 3u);
    EXPECT_EQ(entry["history"][1]["score"], 60.0);
    EXPECT_EQ(entry["best_score"], 70.0);
    EXPECT_EQ(folder.read().toStdString(), StatsStore::serialize(store->document()));
}

TEST(StatsStoreSafety, AnUnwritableFolderGivesOneErrorLinePerAttempt) {
    StatsFolder folder;
    // The folder "missing" is never created, so every write fails. The store is built directly
    // because it needs this path; its callbacks refer to the StatsFolder, which is declared first
    // and so outlives it.
    StatsStore store(
        folder.dir() + "/missing/quelvo_stats.json", [&] { return folder.clock_now; },
        [&](const QString& line) { folder.lines << line; });
    EXPECT_EQ(store.record_exam_result("Ada", practice("Ethics", 60)), 1);
    // The count goes on from memory although the first attempt never reached the disk.
    EXPECT_EQ(store.record_exam_result("Ada", practice("Ethics", 70)), 2);
    ASSERT_EQ(folder.lines.size(), 2);
    EXPECT_TRUE(folder.lines[1].startsWith("[ERROR] Could not write statistics file " +
                                           folder.dir() + "/missing/quelvo_stats.json: "));
    EXPECT_EQ(store.unsaved_attempts(), 2u);
}

TEST(StatsStoreSafety, AnUnreadableFileIsSetAsideBeforeItIsReplaced) {
    // So many open brackets can exhaust the stack of code that calls itself once per level.
    QByteArray deep;
    deep.fill('[', 100000);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The truncated case ends right after the member name "best_score", at byte 60. The array is
    // valid JSON, and the byte-order mark stands before otherwise good statistics, yet these files
    // too are set aside whole and nothing is taken from them.
    const std::vector<Case> cases = {
        {"not JSON", "students: Ada"},
        {"truncated", ONE_ATTEMPT.left(60)},
        {"empty file", ""},
        {"top level is an array", "[{\"students\": {}}]"},
        {"byte-order mark", "\xEF\xBB\xBF" + ONE_ATTEMPT},
        {"invalid UTF-8", "{\"students\": {\"Ad\xFF\": {}}}"},
        {"nested far too deep", "{\"x\": " + deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatsFolder folder;
        folder.write(c.bytes);
        auto store = folder.open_store();
        // An unreadable file acts as an empty one: no attempts, and the first result recorded is
        // number 1.
        EXPECT_EQ(store->attempt_info("Ada", "Ethics").attempts, 0);
        EXPECT_EQ(folder.read(), c.bytes);  // nothing touched before the first write

        EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 55)), 1);
        // The ending is the time of the write, 2025-03-07 14:05:09, taken from the test's clock,
        // which makes the name predictable.
        const QString aside = folder.path() + ".unreadable-20250307-140509";
        EXPECT_EQ(folder.read(aside), c.bytes);
        EXPECT_EQ(folder.lines,
                  QStringList{"[WARN] " + folder.path() +
                              " could not be read as a statistics file; kept as " + aside});
        // Ada is the only student, so nothing from the damaged file was carried into the new one.
        EXPECT_EQ(folder.parsed()["students"].size(), 1u);
        EXPECT_EQ(folder.parsed()["students"]["Ada"]["Ethics"]["attempts"], 1);
    }
}

TEST(StatsStoreSafety, ASetAsideNameInUseGetsANumber) {
    StatsFolder folder;
    const QString aside = folder.path() + ".unreadable-20250307-140509";
    // The clock gives the same second in all four runs, so each wants the same name. Every text is
    // set aside twice: "first" gets the plain name and -2, "second" gets -3 and -4. The plain name
    // counts as number one, and no earlier copy is overwritten.
    for (const char* bytes : {"first", "second"}) {
        folder.write(bytes);
        // The store is a temporary that is gone at the end of this statement, so it is closed
        // before the file is damaged again.
        folder.open_store()->record_exam_result("Ada", practice("Ethics", 55));
        folder.write(bytes);  // damaged again before the next run
        folder.open_store()->record_exam_result("Ada", practice("Ethics", 55));
    }
    EXPECT_EQ(folder.read(aside), "first");
    EXPECT_EQ(folder.read(aside + "-2"), "first");
    EXPECT_EQ(folder.read(aside + "-3"), "second");
    EXPECT_EQ(folder.read(aside + "-4"), "second");
}

TEST(StatsStoreSafety, ADirectoryInThePlaceOfTheFileIsSetAside) {
    StatsFolder folder;
    // The folder inside makes the directory non-empty, which shows that it is moved with its
    // contents and not merely removed.
    ASSERT_TRUE(QDir().mkpath(folder.path() + "/inside"));
    auto store = folder.open_store();
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 55)), 1);
    EXPECT_TRUE(QFileInfo(folder.path() + ".unreadable-20250307-140509/inside").isDir());
    EXPECT_EQ(folder.parsed()["students"]["Ada"]["Ethics"]["attempts"], 1);
}

TEST(StatsStoreSafety, DamagedPiecesReadAsEmptyAndRecordingCompletes) {
    StatsFolder folder;
    // The damage sits at each level: a student, an exam entry, single members and the records of a
    // history. The file as a whole is valid JSON, so it is repaired piece by piece and not set
    // aside.
    folder.write(R"({"students": {
      "Ada": ["not", "a", "node"],
      "Bola": {"Maths": "not an entry",
               "English": {"attempts": "three", "best_score": "high", "last_score": null,
                           "history": "lost", "mode": 7},
               "Law": {"attempts": -4, "history": [1, "x"], "best_score": 99.5},
               "Art": {"attempts": 1e300, "history": {}},
               "Keep": {"attempts": 5, "odd": [1]}},
      "Chi": 42}})");
    auto store = folder.open_store();
    struct Case {
        const char* student;
        const char* key;
        int before;
        std::optional<double> best_before;
        int after;
        double best_after;
        std::size_t history_after;
    };
    // Law shows how the sound parts of an entry survive: -4 is no count, so the two history
    // records give 2, odd as they are. Its best score 99.5 is kept because 30 is lower, and the
    // history grows to 3. In the other cases nothing is usable and the entry starts afresh.
    const std::vector<Case> cases = {
        {"Ada", "Ethics", 0, {}, 1, 30, 1},   {"Bola", "Maths", 0, {}, 1, 30, 1},
        {"Bola", "English", 0, {}, 1, 30, 1}, {"Bola", "Law", 2, 99.5, 3, 99.5, 3},
        {"Chi", "Ethics", 0, {}, 1, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.student) + "/" + c.key);
        const AttemptFigures before = store->attempt_info(c.student, c.key);
        EXPECT_EQ(before.attempts, c.before);
        EXPECT_EQ(before.best, c.best_before);
        EXPECT_FALSE(before.last);
        EXPECT_EQ(store->record_exam_result(c.student, practice(c.key, 30)), c.after);
        const auto entry = folder.parsed()["students"][c.student][c.key];
        EXPECT_EQ(entry["best_score"].get<double>(), c.best_after);
        EXPECT_EQ(entry["history"].size(), c.history_after);
    }
    // A huge count is capped rather than overflowing.
    EXPECT_EQ(store->attempt_info("Bola", "Art").attempts, INT_MAX - 1);
    // 1e300 is read as INT_MAX - 1, which leaves room for exactly this one more attempt.
    EXPECT_EQ(store->record_exam_result("Bola", practice("Art", 30)), INT_MAX);
    // Pieces nobody recorded into stay as they were.
    EXPECT_EQ(folder.parsed()["students"]["Bola"]["Keep"].dump(), R"({"attempts":5,"odd":[1]})");
    // The text kept from write to write is the document's own.
    EXPECT_EQ(folder.read().toStdString(), StatsStore::serialize(store->document()));
    // Damaged pieces give no warning, unlike a file that cannot be read at all.
    EXPECT_TRUE(folder.lines.isEmpty());
}

TEST(StatsStoreSafety, TwoStoresOnOneFileKeepEachOthersAttempts) {
    StatsFolder folder;
    folder.write(R"({"students": {}, "version": 3})");
    // Both stores open before either writes, so each one's memory starts without the other's
    // attempts and soon falls behind the file.
    auto first = folder.open_store();
    auto second = folder.open_store();
    EXPECT_EQ(first->record_exam_result("Ada", practice("Ethics", 50)), 1);
    EXPECT_EQ(second->record_exam_result("Bola", practice("Law", 60)), 1);
    // The same exam of the same student: the count goes on from what is on disk.
    EXPECT_EQ(second->record_exam_result("Ada", practice("Ethics", 70)), 2);
    // This store has seen one attempt at Ethics, its own 50. Only by taking in the file again
    // under the lock can it answer 3; from memory it would say 2 and overwrite the 70.
    EXPECT_EQ(first->record_exam_result("Ada", practice("Ethics", 40)), 3);
    const auto doc = folder.parsed();
    EXPECT_EQ(doc["version"], 3);
    EXPECT_EQ(doc["students"]["Bola"]["Law"]["attempts"], 1);
    const auto ethics = doc["students"]["Ada"]["Ethics"];
    EXPECT_EQ(ethics["attempts"], 3);
    EXPECT_EQ(ethics["best_score"], 70.0);
    ASSERT_EQ(ethics["history"].size(), 3u);
    EXPECT_EQ(ethics["history"][2]["score"], 40.0);
    // The first store's memory now holds the other's attempts too.
    EXPECT_EQ(first->attempt_info("Bola", "Law").attempts, 1);
    EXPECT_EQ(folder.read().toStdString(), StatsStore::serialize(first->document()));
}

TEST(StatsStoreSafety, AnAttemptThatFailedToWriteIsMergedOntoTheOtherWritersFile) {
    StatsFolder folder;
    auto first = folder.open_store();
    auto second = folder.open_store();
    first->set_before_commit([](ReplacingFile& file) { file.cancelWriting(); });
    // This attempt now exists only in the first store's memory, while the file that the second
    // store writes next knows nothing of it.
    first->record_exam_result("Ada", practice("Ethics", 50));
    second->record_exam_result("Bola", practice("Law", 60));
    first->set_before_commit(nullptr);
    // Two sources have to be joined: Bola's result from the file, and the kept 50 from memory, to
    // which the 80 is added as number 2.
    EXPECT_EQ(first->record_exam_result("Ada", practice("Ethics", 80)), 2);
    const auto doc = folder.parsed();
    EXPECT_EQ(doc["students"]["Bola"]["Law"]["attempts"], 1);
    EXPECT_EQ(doc["students"]["Ada"]["Ethics"]["history"].size(), 2u);
}

TEST(StatsStoreSafety, TheLockIsHeldWhileTheFileIsReplaced) {
    StatsFolder folder;
    auto store = folder.open_store();
    // Starts as false, so the test also fails if the hook is never called.
    bool lock_seen = false;
    store->set_before_commit([&](ReplacingFile&) {
        // A second lock object on the same path is refused even within one process. tryLock(0)
        // does not wait, and LockFailedError means that the lock is held, as opposed to a file
        // that could not be created.
        QLockFile other(folder.path() + ".lock");
        lock_seen = !other.tryLock(0) && other.error() == QLockFile::LockFailedError;
    });
    store->record_exam_result("Ada", practice("Ethics", 50));
    EXPECT_TRUE(lock_seen);
}

TEST(StatsStoreSafety, TwoProcessesRecordingAtOnceLoseNothing) {
    StatsFolder folder;
    constexpr int PER_PROCESS = 15;
    // Both processes are already running before either is waited for, so their writes can overlap.
    WriterProcess ada(folder.path(), {"record", "Ada", QString::number(PER_PROCESS)});
    WriterProcess bola(folder.path(), {"record", "Bola", QString::number(PER_PROCESS)});
    for (WriterProcess* writer : {&ada, &bola}) {
        ASSERT_TRUE(writer->finished());
        EXPECT_TRUE(writer->succeeded());
    }
    const auto students = folder.parsed()["students"];
    EXPECT_EQ(students["Ada"]["Shared"]["attempts"], PER_PROCESS);
    EXPECT_EQ(students["Bola"]["Shared"]["attempts"], PER_PROCESS);
    // Both processes record into this one entry, so it must reach 2 * 15 = 30. An update lost
    // between reading and replacing the file would leave it lower.
    EXPECT_EQ(students["Both"]["Shared"]["attempts"], 2 * PER_PROCESS);
    EXPECT_EQ(students["Both"]["Shared"]["history"].size(), 2u * PER_PROCESS);
}

}  // namespace
}  // namespace quelvo
