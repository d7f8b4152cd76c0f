/*
 * Runs database jobs one at a time on a single background thread, which alone touches the
 * ProgressDb. Callers reach it only through queues and flags guarded by mutex_: wake_ tells the
 * thread about work or stopping, and done_ tells waiting callers that the state changed. Jobs run
 * with mutex_ released, so posting never waits for one. A write that reports the database held
 * moves to waiting_ with a due time and is retried between ordinary jobs. On destruction the loop
 * first empties jobs_, then tries each waiting write a last time.
 */
#include "records/progress_worker.h"

#include <algorithm>

namespace quelvo {

namespace {

constexpr int FIRST_PAUSE_MS = 100;
constexpr int LONGEST_PAUSE_MS = 2000;

}  // namespace

ProgressWorker::ProgressWorker(QString folder, ProgressDb::Clock clock, LineSink sink,
                               std::vector<SchemaStep> steps) {
    // Started in the body, when every member the loop uses is already constructed.
    thread_ = std::thread(&ProgressWorker::loop, this, std::move(folder), std::move(clock),
                          std::move(sink), std::move(steps));
}

ProgressWorker::~ProgressWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// Retries after 100, 200, 400, 800 and 1600 ms, then every 2000 ms. False means the opening failed
// for another reason than a held file, or the worker is stopping.
bool ProgressWorker::open_until_free(ProgressDb& db, const LineSink& sink) {
    int pause_ms = FIRST_PAUSE_MS;
    bool reported = false;
    for (;;) {
        if (db.open())
            return true;
        if (!db.held_elsewhere())
            return false;
        if (!reported && sink) {
            reported = true;
            sink(QStringLiteral("[WARN] %1 is held by another program; the progress records "
                                "wait and are written as soon as it is free")
                     .arg(db.path()));
        }
        std::unique_lock lock(mutex_);
        // Waiting on wake_ lets the destructor cut the pause short; a post also wakes it, but the
        // predicate ignores that and the pause goes on.
        if (wake_.wait_for(lock, std::chrono::milliseconds(pause_ms), [this] { return stopping_; }))
            return false;
        pause_ms = std::min(LONGEST_PAUSE_MS, pause_ms * 2);
    }
}

void ProgressWorker::run_due_writes(ProgressDb& db, bool all) {
    for (;;) {
        Waiting next;
        {
            std::lock_guard lock(mutex_);
            const auto now = Clock::now();
            // Takes the first due write in queue order; with `all` the due times are ignored.
            const auto due = std::find_if(waiting_.begin(), waiting_.end(),
                                          [&](const Waiting& w) { return all || w.due <= now; });
            if (due == waiting_.end())
                return;
            next = std::move(*due);
            waiting_.erase(due);
            busy_ = true;
        }
        bool done = true;
        try {
            // A write that throws leaves `done` true and so is dropped, not retried.
            done = next.job(db);
        } catch (...) {
        }
        {
            std::lock_guard lock(mutex_);
            // Cleared under the same lock that puts the write back, so wait_idle cannot see the
            // worker idle in between.
            busy_ = false;
            if (!done && !all) {
                next.pause_ms =
                    std::min(LONGEST_PAUSE_MS, std::max(FIRST_PAUSE_MS, next.pause_ms * 2));
                next.due = Clock::now() + std::chrono::milliseconds(next.pause_ms);
                waiting_.push_back(std::move(next));
            }
        }
        done_.notify_all();
        if (!done && !all)
            return;  // the database is held: the other jobs go first
    }
}

void ProgressWorker::loop(QString folder, ProgressDb::Clock clock, LineSink sink,
                          std::vector<SchemaStep> steps) {
    // Created and destroyed on this thread, because a Qt SQL connection may only be used from the
    // thread that opened it.
    ProgressDb db(std::move(folder), std::move(clock), sink, std::move(steps));
    const bool open = open_until_free(db, sink);
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
        available_ = open;
        if (!open) {
            jobs_.clear();
            waiting_.clear();
        }
    }
    done_.notify_all();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            const auto ready = [this] {
                return stopping_ || !jobs_.empty() ||
                       std::any_of(waiting_.begin(), waiting_.end(),
                                   [](const Waiting& w) { return w.due <= Clock::now(); });
            };
            if (waiting_.empty()) {
                wake_.wait(lock, ready);
            } else {
                // Only this thread changes waiting_, so `first` stays valid while the wait
                // releases the lock.
                const auto first = std::min_element(
                    waiting_.begin(), waiting_.end(),
                    [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
                wake_.wait_until(lock, first->due, ready);
            }
            // Stopping ends the loop only once jobs_ is empty, so jobs already queued still run.
            if (jobs_.empty() && stopping_)
                break;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
            }
        }
        // Empty when the wake-up was for a due write only.
        if (job) {
            if (open) {
                try {
                    job(db);
                } catch (...) {
                    // A job reports its own failures; one that throws is dropped.
                }
            }
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
            }
            done_.notify_all();
        }
        // Checked after each job as well, so a steady stream of jobs cannot starve the waiting
        // writes.
        if (open)
            run_due_writes(db, false);
    }
    // The end: every waiting write gets one more try; what is still held stays in the sitting
    // files it came from and is written at the next start.
    if (open)
        run_due_writes(db, true);
    {
        std::lock_guard lock(mutex_);
        waiting_.clear();
    }
    done_.notify_all();
}

bool ProgressWorker::available() {
    std::lock_guard lock(mutex_);
    return available_;
}

bool ProgressWorker::is_open() {
    std::lock_guard lock(mutex_);
    return opened_ && available_;
}

void ProgressWorker::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (!available_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void ProgressWorker::post_write(WriteJob job) {
    post([this, job = std::move(job)](ProgressDb& db) {
        bool done = true;
        try {
            done = job(db);
        } catch (...) {
        }
        if (done)
            return;
        // busy_ is still true while this runs, so the write passes from jobs_ to waiting_ without
        // an idle moment.
        std::lock_guard lock(mutex_);
        waiting_.push_back(
            {job, Clock::now() + std::chrono::milliseconds(FIRST_PAUSE_MS), FIRST_PAUSE_MS});
    });
}

bool ProgressWorker::run(const Job& job, int start_wait_ms) {
    struct State {
        std::mutex mutex;
        std::condition_variable signal;
        bool started = false;
        bool cancelled = false;
        bool finished = false;
    };
    // Shared with the queued job, which may still look at it after this call has given up and
    // returned.
    auto state = std::make_shared<State>();
    {
        std::lock_guard lock(mutex_);
        if (!available_)
            return false;
    }
    // Capturing `job` by reference holds because `started` and `cancelled` are set under one
    // mutex: either the caller stays until the job finishes, or the lambda returns before touching
    // it.
    post([state, &job](ProgressDb& db) {
        {
            std::lock_guard lock(state->mutex);
            if (state->cancelled)
                return;
            state->started = true;
        }
        state->signal.notify_all();
        try {
            job(db);
        } catch (...) {
        }
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->signal.notify_all();
    });
    std::unique_lock lock(state->mutex);
    if (!state->signal.wait_for(lock, std::chrono::milliseconds(start_wait_ms),
                                [&] { return state->started; })) {
        state->cancelled = true;
        return false;
    }
    // No time limit here: start_wait_ms covers only the start. True means the job ran, even if it
    // threw.
    state->signal.wait(lock, [&] { return state->finished; });
    return true;
}

bool ProgressWorker::wait_idle(int timeout_ms) {
    std::unique_lock lock(mutex_);
    const auto idle = [this] {
        return !available_ || (opened_ && jobs_.empty() && waiting_.empty() && !busy_);
    };
    if (timeout_ms < 0) {
        done_.wait(lock, idle);
        return true;
    }
    return done_.wait_for(lock, std::chrono::milliseconds(timeout_ms), idle);
}

}  // namespace quelvo
