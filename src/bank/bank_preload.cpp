/*
 * Loads a question bank on a second thread and passes the outcome back. _run stores the bank, its
 * console lines or the exception under mutex_, sets done_, then wakes take() and posts _notify to
 * notifier_. The same mutex guards waiting_, so a callback registered while loading ends is not
 * lost.
 */
#include "bank/bank_preload.h"

#include "bank/bank_loader.h"
#include "system/freed_heap.h"

#include <QMetaObject>

#include <utility>

namespace quelvo {

BankPreload::BankPreload(Load load, Start when)
    : notifier_(std::make_unique<QObject>()), load_(std::move(load)) {
    if (when == Start::Now)
        start();
}

void BankPreload::start() {
    // A finished thread stays joinable until the destructor joins it, so the load runs at most
    // once.
    if (!thread_.joinable())
        thread_ = std::thread(&BankPreload::_run, this);
}

BankPreload::~BankPreload() {
    // _run uses the members until it returns, and destroying a joinable std::thread would end the
    // program.
    if (thread_.joinable())
        thread_.join();
}

void BankPreload::_run() {
    LoadedBank loaded;
    std::exception_ptr failure;
    try {
        loaded.bank = load_([&loaded](const QString& line) { loaded.lines.push_back(line); });
    } catch (...) {
        // An exception leaving the thread function would call std::terminate, so it is carried to
        // take().
        failure = std::current_exception();
    }
    // The loader's read buffers are freed by now: give their pages back before the portal
    // builds its screens on top of them.
    return_freed_heap();
    {
        std::lock_guard lock(mutex_);
        loaded_ = std::move(loaded);
        failure_ = failure;
        done_ = true;
    }
    done_changed_.notify_all();
    QMetaObject::invokeMethod(
        notifier_.get(), [this] { _notify(); }, Qt::QueuedConnection);
}

void BankPreload::_notify() {
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    {
        std::lock_guard lock(mutex_);
        // The list is swapped out so that callbacks run without the lock and may call take() or
        // when_ready() themselves.
        waiting.swap(waiting_);
    }
    for (auto& [context, callback] : waiting)
        if (context && callback)
            callback();
}

bool BankPreload::ready() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void BankPreload::when_ready(QObject* context, std::function<void()> callback) {
    start();
    std::lock_guard lock(mutex_);
    waiting_.emplace_back(context, std::move(callback));
    if (done_) {
        // The loading thread's call has run or is queued; this one is queued behind it.
        QMetaObject::invokeMethod(
            notifier_.get(), [this] { _notify(); }, Qt::QueuedConnection);
    }
}

LoadedBank BankPreload::take() {
    start();
    std::unique_lock lock(mutex_);
    done_changed_.wait(lock, [this] { return done_; });
    // The exception is thrown once; a later call returns the empty bank with whatever lines were
    // written before the failure.
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    return std::exchange(loaded_, LoadedBank{});
}

BankPreload::Load load_from_folders(std::function<QStringList()> candidate_folders) {
    return [candidate_folders = std::move(candidate_folders)](const LineSink& sink) {
        BankLoader loader(candidate_folders, sink);
        return loader.load_full_question_bank();
    };
}

}  // namespace quelvo
