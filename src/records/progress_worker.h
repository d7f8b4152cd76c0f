#pragma once

// The progress database on a thread of its own, so that nothing the database waits for (the
// disk, another program that holds it) ever holds up the event thread. The thread opens the
// database (quelvo_progress.db in `folder`) and runs the posted jobs one at a time, in the
// order they were posted.
//
// A database that another program holds is opened again and again, with growing pauses,
// until it is free; jobs wait for it meanwhile. A write that finds it held (`post_write`)
// gives way to the jobs behind it and is tried again later.

#include "records/progress_db.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quelvo {

class ProgressWorker {
  public:
    using Job = std::function<void(ProgressDb&)>;
    // A write: true when it is done (or has failed for good), false when the database was held
    // by another program and the write is to be tried again.
    using WriteJob = std::function<bool(ProgressDb&)>;

    // How long `run` waits by default for its job to start.
    static constexpr int RUN_START_WAIT_MS = 500;

    ProgressWorker(QString folder, ProgressDb::Clock clock, LineSink sink,
                   std::vector<SchemaStep> steps = progress_schema_steps());
    // Runs what was posted (each waiting write once more), then closes the database.
    ~ProgressWorker();
    ProgressWorker(const ProgressWorker&) = delete;
    ProgressWorker& operator=(const ProgressWorker&) = delete;

    // False once the database could not be opened for good (a damaged file that could not be
    // set aside, an unwritable folder, a newer schema); true while it is open or still being
    // opened. Never waits.
    bool available();
    // Whether the database is open now.
    bool is_open();
    // Queues a job. Jobs run only while the database is open; on an unavailable database they
    // are dropped.
    void post(Job job);
    // Queues a write that is tried again, with growing pauses, while another program holds
    // the database.
    void post_write(WriteJob job);
    // Runs the job after everything posted before it and waits for it to finish; false when it
    // did not run (no database, or it had not started after `start_wait_ms`: it is then
    // dropped).
    bool run(const Job& job, int start_wait_ms = RUN_START_WAIT_MS);
    // Waits until every job posted so far has run (waiting writes included) or the database
    // is found unavailable, at most `timeout_ms` when it is not negative (false when that
    // ran out).
    bool wait_idle(int timeout_ms = -1);

  private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        WriteJob job;
        Clock::time_point due;
        int pause_ms = 0;
    };

    void loop(QString folder, ProgressDb::Clock clock, LineSink sink,
              std::vector<SchemaStep> steps);
    bool open_until_free(ProgressDb& db, const LineSink& sink);
    void run_due_writes(ProgressDb& db, bool all);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    std::deque<Waiting> waiting_;  // writes that found the database held
    bool opened_ = false;          // the opening has finished
    bool available_ = true;        // and has not failed for good
    bool stopping_ = false;
    bool busy_ = false;
    std::thread thread_;
};

}  // namespace quelvo
