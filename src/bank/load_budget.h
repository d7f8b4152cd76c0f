#pragma once

// Bounds the bytes of bank files being loaded at the same time by the parallel loader: a file
// waits until the files in work leave room for it, except that a file is always let through
// when nothing else is in work (so that every file allowed by the size limit loads).

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quelvo {

class LoadBudget {
  public:
    explicit LoadBudget(std::int64_t bytes) : limit_(bytes) {}

    void acquire(std::int64_t bytes) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return in_work_ == 0 || in_work_ + bytes <= limit_; });
        in_work_ += bytes;
    }

    void release(std::int64_t bytes) {
        {
            const std::lock_guard lock(mutex_);
            in_work_ -= bytes;
        }
        room_.notify_all();
    }

    std::int64_t in_work() const {
        const std::lock_guard lock(mutex_);
        return in_work_;
    }

  private:
    const std::int64_t limit_;
    std::int64_t in_work_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable room_;
};

// Holds a share of a LoadBudget for one file.
class LoadBudgetShare {
  public:
    LoadBudgetShare(LoadBudget& budget, std::int64_t bytes) : budget_(budget), bytes_(bytes) {
        budget_.acquire(bytes_);
    }
    ~LoadBudgetShare() { budget_.release(bytes_); }
    LoadBudgetShare(const LoadBudgetShare&) = delete;
    LoadBudgetShare& operator=(const LoadBudgetShare&) = delete;

  private:
    LoadBudget& budget_;
    const std::int64_t bytes_;
};

}  // namespace quelvo
