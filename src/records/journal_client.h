#pragma once

// The exam journal as the portal uses it: each sitting is a sitting file (sitting_log.h) in one
// folder. Progress is appended on a thread of its own, so the event thread only hands over what
// changed; progress written faster than the disk takes it is folded into one line of the
// newest state. Nothing here touches the progress database, so a program that holds it cannot
// stop a sitting from being kept.

#include "records/sitting_log.h"

#include <QLockFile>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace quelvo {

class JournalClient {
  public:
    JournalClient(QString folder, LineSink sink);
    // Writes what was handed over, then stops its thread.
    ~JournalClient();
    JournalClient(const JournalClient&) = delete;
    JournalClient& operator=(const JournalClient&) = delete;

    const QString& folder() const { return folder_; }

    // The sitting files in the folder, newest first, after every write handed over before.
    std::vector<SittingFile> sittings(bool with_done = false);

    // A new sitting: its file is made (power-cut safe) on the journal's thread.
    void begin(const JournalEntry& entry);
    // A sitting read back from its file goes on in that file.
    void resume(const SittingFile& file);
    // The sitting's answers, question and time left. `durable` for an answer or a move (on
    // the disk), not for the clock alone.
    void update(const JournalProgress& progress, bool durable);
    // The write-ahead record of the sitting's submission, on the disk before it returns (after
    // the sitting's queued progress). A sitting whose file could not be made gets one now.
    // False, with the reason, when it could not be written.
    bool submit(const JournalEntry& entry, const SubmittedAttempt& attempt, QString* why);
    // One store holds the submission; once both do, the file is renamed "<token>.done". Safe
    // from any thread.
    void applied(qint64 token, AttemptStore store);
    // The sitting is given up: its file is deleted.
    void discard(qint64 token);
    // Waits until everything handed over is written.
    void flush();
    // Whether another running copy of the app has the sitting in hand (its lock file is held
    // by a live process): such a sitting is neither offered nor completed here.
    bool in_use_elsewhere(qint64 token) const;

    // Test seam: runs on the journal's thread after each written line of progress.
    void set_commit_observer(std::function<void(const JournalProgress&)> observer);

  private:
    struct Sitting {
        JournalEntry entry;
        std::unique_ptr<QLockFile> lock;  // held while this copy has the sitting in hand
        std::unique_ptr<SittingLog> log;  // null while the file could not be made
        std::optional<JournalProgress> pending;
        bool pending_durable = false;
        bool queued = false;  // a job to write `pending` is queued
        bool statistics_applied = false;
        bool records_applied = false;
    };

    void post(std::function<void()> job);
    void loop();
    void write_pending(qint64 token);
    void report(bool ok, const QString& why);
    std::shared_ptr<Sitting> find(qint64 token);
    std::unique_ptr<QLockFile> take_lock(qint64 token) const;

    QString folder_;
    LineSink sink_;
    mutable std::mutex mutex_;
    std::map<qint64, std::shared_ptr<Sitting>> sittings_;
    std::set<qint64> retired_;  // discarded or submitted: no more progress is written
    std::function<void(const JournalProgress&)> observer_;
    bool failing_ = false;  // one [ERROR] line per run of failures

    std::mutex queue_mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool running_job_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quelvo
