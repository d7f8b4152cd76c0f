#include "records/progress_worker.h"

namespace quelvo {

ProgressWorker::ProgressWorker(QString folder, ProgressDb::Clock clock, LineSink sink,
                               std::vector<SchemaStep> steps) {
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

void ProgressWorker::loop(QString folder, ProgressDb::Clock clock, LineSink sink,
                          std::vector<SchemaStep> steps) {
    ProgressDb db(std::move(folder), std::move(clock), std::move(sink), std::move(steps));
    const bool open = db.open();
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
        available_ = open;
    }
    done_.notify_all();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty())
                break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
        }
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
}

bool ProgressWorker::available() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return opened_; });
    return available_;
}

void ProgressWorker::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

bool ProgressWorker::run(const Job& job) {
    if (!available())
        return false;
    std::mutex finished_mutex;
    std::condition_variable finished_signal;
    bool finished = false;
    post([&](ProgressDb& db) {
        try {
            job(db);
        } catch (...) {
        }
        std::lock_guard lock(finished_mutex);
        finished = true;
        finished_signal.notify_all();
    });
    std::unique_lock lock(finished_mutex);
    finished_signal.wait(lock, [&] { return finished; });
    return true;
}

void ProgressWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return opened_ && jobs_.empty() && !busy_; });
}

}  // namespace quelvo
