#pragma once

// The progress database on a thread of its own, so that a commit that waits for the disk never
// holds up the event thread. The thread opens the database (quelvo_progress.db in `folder`)
// and runs the posted jobs one at a time, in the order they were posted.

#include "records/progress_db.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quelvo {

class ProgressWorker {
  public:
    using Job = std::function<void(ProgressDb&)>;

    ProgressWorker(QString folder, ProgressDb::Clock clock, LineSink sink,
                   std::vector<SchemaStep> steps = progress_schema_steps());
    // Runs what was posted, then closes the database.
    ~ProgressWorker();
    ProgressWorker(const ProgressWorker&) = delete;
    ProgressWorker& operator=(const ProgressWorker&) = delete;

    // Whether the database opened; waits for the opening.
    bool available();
    // Queues a job. Jobs run only while the database is open; on an unavailable database they
    // are dropped.
    void post(Job job);
    // Runs the job after everything posted before it and waits for it; false when it did not
    // run (no database).
    bool run(const Job& job);
    // Waits until every job posted so far has run.
    void wait_idle();

  private:
    void loop(QString folder, ProgressDb::Clock clock, LineSink sink,
              std::vector<SchemaStep> steps);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    bool opened_ = false;     // the opening has finished
    bool available_ = false;  // and it succeeded
    bool stopping_ = false;
    bool busy_ = false;
    std::thread thread_;
};

}  // namespace quelvo
