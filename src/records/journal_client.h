#pragma once

// The exam journal as the portal uses it: writes go to the progress database's own thread
// (ProgressWorker), so the event thread only hands over a copy of what changed. Progress
// written faster than the disk takes it is folded into one write of the newest state.

#include "records/exam_journal.h"
#include "records/progress_worker.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace quelvo {

class JournalClient {
  public:
    // The worker must outlive the client.
    JournalClient(ProgressWorker& worker, LineSink sink);
    // Waits for the writes posted so far.
    ~JournalClient();
    JournalClient(const JournalClient&) = delete;
    JournalClient& operator=(const JournalClient&) = delete;

    // Whether the database is there (waits for its opening).
    bool available() { return worker_.available(); }

    // The student's sitting, after every write posted before (waits for it).
    std::optional<JournalEntry> load(const QString& student);
    // A new sitting: replaces whatever the student's row held, power-cut safe.
    void begin(const JournalEntry& entry);
    // The sitting's answers, question and time left. Full durability for an answer or a move,
    // Normal for the clock alone.
    void update(const JournalProgress& progress, ProgressDb::Durability durability);
    // Marks the sitting as being recorded, power-cut safe, and waits for it: true when the mark
    // is on disk.
    bool mark_submitting(const QString& student, qint64 exam_token, int recorded_attempts,
                         const QDateTime& at);
    // Removes the student's row (only while it holds `exam_token`, when one is given); the
    // sitting takes no more writes.
    void remove(const QString& student, std::optional<qint64> exam_token = std::nullopt);
    // Waits until everything posted so far is written.
    void flush() { worker_.wait_idle(); }

    // Test seam: runs on the database's thread after each committed write of progress.
    void set_commit_observer(std::function<void(const JournalProgress&)> observer);

  private:
    struct Pending {
        JournalProgress progress;
        ProgressDb::Durability durability = ProgressDb::Durability::Normal;
    };
    struct Shared {
        std::mutex mutex;
        std::map<QString, Pending> pending;  // by student: the newest progress not yet written
        bool job_queued = false;
        // The sittings begun, by token, for rewriting a row whose first write failed.
        std::map<qint64, std::shared_ptr<const JournalEntry>> sittings;
        std::set<qint64> retired;  // removed sittings: never written again
        std::function<void(const JournalProgress&)> observer;
        bool failing = false;  // one [ERROR] line per run of failures
    };

    void write_pending(ProgressDb& db);
    void report(bool ok, ProgressDb& db, const QString& what);

    ProgressWorker& worker_;
    LineSink sink_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace quelvo
