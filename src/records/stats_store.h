#pragma once

#include "bank/exam_result.h"
#include "console/line_sink.h"
#include "records/attempt_figures.h"
#include "records/replacing_file.h"
#include "records/simulation_analytics.h"
#include "records/stats_writer.h"
#include "records/submitted_attempt.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLockFile;
class QTimer;

namespace quelvo {

// One submitted exam, as the statistics file records it.
struct ExamAttempt {
    QString exam_key;
    ExamResult figures;
    QString mode;
    std::optional<SimulationAnalytics> analytics;
};

// The statistics document: per student name and exam key the attempt count, best and last
// score and the full history, kept in memory and in one JSON file.
//
// The file is read when the store is made (and temporary files that a killed writer left beside
// it are removed). Every recording then, under a lock file beside the
// statistics file, re-reads the file when another writer has changed it since, applies the
// attempts not yet on disk to what it finds there and replaces the file atomically, only ever
// by a complete copy. A file that cannot be read or parsed, that is not a regular file or that
// is larger than MAX_FILE_BYTES is renamed aside before it would be replaced, never
// overwritten. A failed write (a full disk) leaves the attempt in memory; the next write
// carries it.
//
// While another live instance holds the lock, nothing is written: the attempts wait in memory,
// a timer on the event loop (when there is one) tries the lock again in the background, and the
// store's end (or the application's) waits for the lock as long as it takes. On Windows a file
// that another program holds open cannot be replaced: such a commit is tried again the same
// way, within seconds. A lock file that is not a regular file (a pipe, a folder, a link) is
// reported once and written without; an empty one that no live process holds is taken over.
class StatsStore {
  public:
    using Clock = std::function<QDateTime()>;

    // The largest statistics file that is read. One attempt takes about 240 bytes, so a year of
    // three exams a day is a quarter of a megabyte and the limit holds some 270,000 attempts.
    // Opening a file costs about 8.5 times its size in memory and 55 ms per MB here (a 60 MB
    // file: 505 MB and 3.5 s; bench/stats_load), which bounds what a stray file can take.
    static constexpr qint64 MAX_FILE_BYTES = 64LL * 1024 * 1024;

    StatsStore(QString path, Clock clock, LineSink sink);
    ~StatsStore();
    StatsStore(const StatsStore&) = delete;
    StatsStore& operator=(const StatsStore&) = delete;

    const QString& path() const { return path_; }
    const nlohmann::ordered_json& document() const { return doc_; }

    // The name under which a student's attempts are filed: "Anonymous" for an empty name.
    static QString student_key(const QString& student_name);

    // The student's node, inserted empty into memory when the student has none. A node that is
    // not an object reads as an empty one. The reference lasts until the store next changes.
    const nlohmann::ordered_json& student_node(const QString& student_name);

    // The student's previous attempts, best and last score at the exam.
    AttemptFigures attempt_info(const QString& student_name, const QString& exam_key);

    // Records the attempt (timestamped now), saves, and returns the new attempt count.
    int record_exam_result(const QString& student_name, const ExamAttempt& attempt);

    // Whether the student's history at the attempt's exam holds its record (the same
    // timestamp, figures and mode); with `on_disk`, whether the file holds it too, not only
    // memory.
    bool holds_attempt(const SubmittedAttempt& attempt, bool on_disk) const;

    // Records a submission under its own timestamp and writes without waiting for a lock
    // another instance holds (the attempt then waits in memory for the background retry).
    // `unless_held`: not when the history holds it already (a submission completed again after
    // a crash). Returns the attempt count at its exam.
    int record_submitted(const SubmittedAttempt& attempt, bool unless_held);

    // Writes the document; false (with one [ERROR] line) when the file could not be written.
    bool save();

    // Attempts recorded in memory but not yet written.
    std::size_t unsaved_attempts() const { return pending_.size(); }

    // Whether attempts wait for a lock that another instance holds (or, on Windows, for another
    // program to close the file).
    bool waiting_for_lock() const { return waiting_.isValid(); }

    // One try without waiting to write what is pending (the background retry's step); true
    // when nothing is pending any more.
    bool retry_pending();

    // Writes what is pending, waiting for the lock as long as another instance holds it. Run
    // when the application ends and by the destructor.
    void write_pending_before_exit();

    // Test seam: runs after the document was written to the temporary file, before the commit
    // that replaces the statistics file.
    void set_before_commit(std::function<void(ReplacingFile&)> hook) {
        before_commit_ = std::move(hook);
    }

    // The file layout: two-space indent, non-ASCII as \u escapes, no final line break. (The
    // store writes the same bytes through a StatsWriter that keeps unchanged parts' text.)
    static std::string serialize(const nlohmann::ordered_json& document);

  private:
    struct PendingAttempt {
        std::string student;
        std::string exam_key;
        nlohmann::ordered_json record;
        double score = 0;
        std::string mode;
        std::optional<nlohmann::ordered_json> analytics;
    };
    enum class DiskState { Unchanged, Missing, Reloaded, Blocked };
    enum class LockOutcome { Taken, HeldElsewhere, Unavailable };
    // What the pending attempts wait for: the other instance's lock, or (on Windows) another
    // program that holds the file open.
    enum class Wait { Lock, Busy };

    LockOutcome take_lock(QLockFile& lock, int wait_ms);
    // Removes the temporary files that writers killed mid-write left beside the file.
    void remove_stale_temporaries();
    // lock_wait_ms < 0: as long as it takes. busy_ms: how long a busy file is tried again.
    int write_through(const PendingAttempt* fresh, int lock_wait_ms, int busy_ms);
    void wait_in_background(Wait why);
    void report_wait();
    void wait_over();
    void give_up_busy();
    DiskState refresh_from_disk();
    // The document in the file's bytes, with a line for what had to be mended.
    std::optional<nlohmann::ordered_json> parse(const QByteArray& bytes);
    void report_too_large(qint64 size);
    bool set_aside_unreadable(const QString& reason);
    ReplaceOutcome write_file(const std::string& bytes, int busy_ms);
    int apply(const PendingAttempt& attempt);
    static PendingAttempt pending_of(const QString& student_name, const ExamAttempt& attempt,
                                     const QDateTime& at);

    QString path_;
    Clock clock_;
    LineSink sink_;
    nlohmann::ordered_json doc_;
    std::vector<PendingAttempt> pending_;         // in doc_, not yet on disk
    std::optional<std::string> last_disk_bytes_;  // the file as last read or written
    std::string out_;                             // the next file text (its buffer is reused)
    std::function<void(ReplacingFile&)> before_commit_;
    StatsWriter writer_;
    QElapsedTimer waiting_;         // valid while attempts wait for a lock or a busy file
    Wait wait_ = Wait::Lock;        // what the wait is for now
    std::optional<Wait> reported_;  // what the wait's [WARN] line named
    QElapsedTimer busy_since_;      // valid while every commit meets a busy file
    QString busy_reason_;           // why the last busy commit was refused
    bool lock_place_reported_ = false;
    std::unique_ptr<QTimer> retry_timer_;
};

}  // namespace quelvo
