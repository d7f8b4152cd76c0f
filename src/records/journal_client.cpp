/*
 * Keeps exam sittings in files by handing work to one worker thread. begin or resume puts a
 * sitting into a map, update leaves its newest progress there, and queued jobs carry it to the
 * sitting's log. submit ends the progress and writes on the caller's thread once the queue has
 * drained; applied then marks each store and puts the file away after the second, while discard
 * deletes the file instead. mutex_ guards the map and the state of the sittings, queue_mutex_ the
 * jobs, and jobs take mutex_ themselves.
 */
#include "records/journal_client.h"

#include <QDir>

#include <limits>

namespace quelvo {

JournalClient::JournalClient(QString folder, LineSink sink)
    : folder_(std::move(folder)), sink_(std::move(sink)) {
    // Started in the body, when the mutexes, conditions and queue that loop uses are already
    // constructed.
    thread_ = std::thread(&JournalClient::loop, this);
}

JournalClient::~JournalClient() {
    {
        std::lock_guard lock(queue_mutex_);
        // Set under queue_mutex_, so the worker cannot miss it between testing its wait condition
        // and falling asleep.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void JournalClient::set_commit_observer(std::function<void(const JournalProgress&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

void JournalClient::post(std::function<void()> job) {
    {
        std::lock_guard lock(queue_mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void JournalClient::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue_mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // An empty queue after the wait means stopping_ is set. Jobs still queued at that
            // point are run first, so the destructor's join also waits for their writes.
            if (jobs_.empty())
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Raised under the same lock that takes the job out; otherwise flush could see an
            // empty queue while that job has yet to write.
            running_job_ = true;
        }
        // An exception leaving a thread function would end the program. Caught here, it also lets
        // running_job_ be cleared, without which flush would wait forever.
        try {
            job();
        } catch (...) {
        }
        {
            std::lock_guard lock(queue_mutex_);
            running_job_ = false;
        }
        idle_.notify_all();
    }
}

// Must not be called from a job: running_job_ is true while the job runs, so the wait would never
// end.
void JournalClient::flush() {
    std::unique_lock lock(queue_mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !running_job_; });
}

// Reports only the change from working to failing: the outcomes fail, fail, ok, fail give two
// lines. The sink is called after mutex_ is released.
void JournalClient::report(bool ok, const QString& why) {
    bool tell = false;
    {
        std::lock_guard lock(mutex_);
        tell = !ok && !failing_;
        failing_ = !ok;
    }
    if (tell && sink_)
        sink_(QStringLiteral("[ERROR] Writing the exam in progress to %1 failed (%2); the exam "
                             "goes on and the next change is written again")
                  .arg(QDir::toNativeSeparators(folder_), why));
}

// Returns a shared owner, so the sitting stays valid for the caller even if it is erased from the
// map meanwhile.
std::shared_ptr<JournalClient::Sitting> JournalClient::find(qint64 token) {
    std::lock_guard lock(mutex_);
    const auto it = sittings_.find(token);
    return it == sittings_.end() ? nullptr : it->second;
}

namespace {

void make_lock_lasting(QLockFile& lock) {
    // Held for a whole sitting: only a holder that is no longer running makes it stale.
    lock.setStaleLockTime(std::numeric_limits<int>::max());
}

}  // namespace

// Does not wait for another holder: null means the lock was not obtained. The folder is made first
// because the lock file lies in it.
std::unique_ptr<QLockFile> JournalClient::take_lock(qint64 token) const {
    QDir().mkpath(folder_);
    auto lock =
        std::make_unique<QLockFile>(SittingLog::path_for(folder_, token) + QStringLiteral(".lock"));
    make_lock_lasting(*lock);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool JournalClient::in_use_elsewhere(qint64 token) const {
    {
        std::lock_guard lock(mutex_);
        // Checked before probing, since a second QLockFile on the same path would also fail
        // against the lock this copy holds.
        if (const auto it = sittings_.find(token); it != sittings_.end() && it->second->lock)
            return false;  // this copy's own
    }
    QLockFile probe(SittingLog::path_for(folder_, token) + QStringLiteral(".lock"));
    make_lock_lasting(probe);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    // Only a lock held by someone else counts as in use; other errors, such as missing permission,
    // give false.
    return probe.error() == QLockFile::LockFailedError;
}

std::vector<SittingFile> JournalClient::sittings(bool with_done) {
    flush();
    return read_sittings(folder_, sink_, with_done);
}

void JournalClient::begin(const JournalEntry& entry) {
    auto sitting = std::make_shared<Sitting>();
    sitting->entry = entry;
    sitting->lock = take_lock(entry.exam_token);
    {
        std::lock_guard lock(mutex_);
        sittings_[entry.exam_token] = sitting;
        retired_.erase(entry.exam_token);
    }
    post([this, sitting] {
        {
            std::lock_guard lock(mutex_);
            // A sitting discarded before this job ran gets no file, and one that already has a log
            // keeps it.
            if (sitting->log || retired_.count(sitting->entry.exam_token))
                return;
        }
        QString why;
        std::unique_ptr<SittingLog> log = SittingLog::create(folder_, sitting->entry, &why);
        const bool ok = log != nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!sitting->log)
                sitting->log = std::move(log);
        }
        report(ok, why);
    });
}

void JournalClient::resume(const SittingFile& file) {
    auto sitting = std::make_shared<Sitting>();
    sitting->entry = file.entry;
    sitting->lock = take_lock(file.entry.exam_token);
    QString why;
    sitting->log = SittingLog::reopen(file, &why);
    // The marks already in the file are carried over, so applied does not append the same mark
    // twice.
    sitting->statistics_applied = file.statistics_applied;
    sitting->records_applied = file.records_applied;
    std::lock_guard lock(mutex_);
    sittings_[file.entry.exam_token] = sitting;
    // A submitted sitting takes no more progress and only waits for its applied marks.
    if (file.submitted)
        retired_.insert(file.entry.exam_token);
    else
        retired_.erase(file.entry.exam_token);
}

void JournalClient::update(const JournalProgress& progress, bool durable) {
    const auto sitting = find(progress.exam_token);
    if (!sitting)
        return;
    bool post_job = false;
    {
        std::lock_guard lock(mutex_);
        if (retired_.count(progress.exam_token))
            return;
        // A folded line is as durable as the most durable change folded into it.
        sitting->pending_durable =
            sitting->pending ? (sitting->pending_durable || durable) : durable;
        sitting->pending = progress;
        // One queued job serves all changes made before it runs: updates with 100, 99 and 98
        // seconds left give one job and one line, with 98.
        post_job = !sitting->queued;
        sitting->queued = true;
    }
    if (post_job)
        post([this, token = progress.exam_token] { write_pending(token); });
}

void JournalClient::write_pending(qint64 token) {
    const auto sitting = find(token);
    if (!sitting)
        return;
    JournalProgress progress;
    bool durable = false;
    std::function<void(const JournalProgress&)> observer;
    {
        std::lock_guard lock(mutex_);
        // Cleared together with taking the pending state, so an update arriving during the write
        // below queues a job of its own.
        sitting->queued = false;
        if (!sitting->pending || retired_.count(token))
            return;
        progress = *sitting->pending;
        durable = sitting->pending_durable;
        sitting->pending.reset();
        observer = observer_;
    }
    QString why;
    bool ok = false;
    if (sitting->log) {
        ok = sitting->log->append_progress(progress, durable, &why);
    } else {
        // The file could not be made before: it is made now with the newest state.
        JournalEntry whole = sitting->entry;
        whole.answers = progress.answers;
        // Keeps one answer per question: three answers for five questions gain two empty ones, and
        // surplus answers are dropped.
        whole.answers.resize(whole.questions.size());
        whole.current_index = progress.current_index;
        whole.time_left = progress.time_left;
        whole.written_at = progress.written_at;
        whole.flagged = progress.flagged;
        std::unique_ptr<SittingLog> log = SittingLog::create(folder_, whole, &why);
        std::lock_guard lock(mutex_);
        ok = log != nullptr;
        if (ok && !retired_.count(token))
            sitting->log = std::move(log);
    }
    if (!ok) {
        // Written with the next change (or the next try of the clock).
        std::lock_guard lock(mutex_);
        // Progress that arrived during the failed write is newer and complete, so it is not
        // overwritten. Otherwise the old state returns with its durable flag, and a later
        // clock-only update folded into it is still written durably.
        if (!sitting->pending) {
            sitting->pending = progress;
            sitting->pending_durable = durable;
        }
    }
    report(ok, why);
    if (ok && observer)
        observer(progress);
}

bool JournalClient::submit(const JournalEntry& entry, const SubmittedAttempt& attempt,
                           QString* why) {
    // Puts queued progress ahead of the submission in the file. It has to come before mutex_ is
    // locked, because the jobs it waits for need that mutex.
    flush();
    std::shared_ptr<Sitting> sitting = find(attempt.attempt_id);
    if (!sitting) {
        sitting = std::make_shared<Sitting>();
        sitting->entry = entry;
        std::lock_guard lock(mutex_);
        sittings_[attempt.attempt_id] = sitting;
    }
    std::lock_guard lock(mutex_);
    // From here update turns progress away, so no progress line follows the submission.
    retired_.insert(attempt.attempt_id);
    sitting->pending.reset();
    if (!sitting->log) {
        JournalEntry whole = entry;
        whole.answers = attempt.answers;
        sitting->log = SittingLog::create(folder_, whole, why);
        if (!sitting->log)
            return false;
    }
    return sitting->log->append_submitted(attempt, why);
}

void JournalClient::applied(qint64 token, AttemptStore store) {
    const auto sitting = find(token);
    if (!sitting)
        return;
    post([this, sitting, store] {
        QString why;
        bool retire = false;
        bool fresh = false;
        SittingLog* log = nullptr;
        {
            std::lock_guard lock(mutex_);
            bool& flag = store == AttemptStore::Statistics ? sitting->statistics_applied
                                                           : sitting->records_applied;
            if (!sitting->log)
                return;
            // A repeated call for the same store appends nothing. With Statistics first and
            // Records second, each call is fresh, and only the second sets retire.
            fresh = !flag;
            flag = true;
            log = sitting->log.get();
            retire = sitting->statistics_applied && sitting->records_applied;
        }
        // The log stays alive: only this thread drops a sitting whose log is in use here.
        if (fresh)
            log->append_applied(store, &why);
        // A file that had both marks already (the app stopped before renaming it) is put away
        // now.
        if (!retire)
            return;
        if (!log->retire(&why) && sink_)
            sink_(QStringLiteral("[WARN] The finished sitting %1 could not be put away (%2)")
                      .arg(QDir::toNativeSeparators(log->path()), why));
        std::lock_guard lock(mutex_);
        // Released only after the attempt to rename, so another copy finds the sitting in use
        // until then.
        sitting->lock.reset();
        sittings_.erase(sitting->entry.exam_token);
    });
}

void JournalClient::discard(qint64 token) {
    std::shared_ptr<Sitting> sitting;
    {
        std::lock_guard lock(mutex_);
        // Done before the lookup and under the same lock as the erase, so queued begin and
        // progress jobs for this token find it given up.
        retired_.insert(token);
        const auto it = sittings_.find(token);
        if (it == sittings_.end())
            return;
        sitting = it->second;
        sittings_.erase(it);
    }
    // Deleting on the worker keeps it behind writes queued earlier, and the captured pointer keeps
    // the erased sitting alive until then. The lock goes last, after the file.
    post([this, sitting] {
        QString why;
        if (sitting->log && !sitting->log->remove(&why) && sink_)
            sink_(QStringLiteral("[WARN] The given-up sitting %1 could not be deleted (%2)")
                      .arg(QDir::toNativeSeparators(sitting->log->path()), why));
        std::lock_guard lock(mutex_);
        sitting->lock.reset();
    });
}

}  // namespace quelvo
