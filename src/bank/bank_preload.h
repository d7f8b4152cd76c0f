#pragma once

#include "bank/question_item.h"
#include "console/line_sink.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quelvo {

// A loaded bank and the console lines its loading wrote, in their order.
struct LoadedBank {
    QuestionBank bank;
    std::vector<QString> lines;
};

// Loads the whole bank on a thread of its own (which runs the loader's threads), so that the
// event thread keeps painting while the bank is read: the start-up loads it while the loading
// intro shows. The loader's console lines are kept and handed over with the bank, so that they
// reach the console where and in the order they always did: when the portal takes the bank.
class BankPreload {
  public:
    // `load` is the loading itself: it runs on the preload's thread and writes its lines to the
    // sink it is given (load_from_folders below is the real one). It starts at once, or with
    // `Start::Later` at the first of start(), when_ready() and take().
    using Load = std::function<QuestionBank(const LineSink& sink)>;
    enum class Start { Now, Later };
    explicit BankPreload(Load load, Start when = Start::Now);
    BankPreload(const BankPreload&) = delete;
    BankPreload& operator=(const BankPreload&) = delete;
    // Waits for the loading to end.
    ~BankPreload();

    // Starts the loading unless it has started. Call from the event thread.
    void start();

    // Whether the bank is loaded.
    bool ready() const;

    // Runs `callback` on the event thread once the bank is loaded (soon, from the event loop,
    // when it already is), unless `context` is gone by then. Call from the event thread.
    void when_ready(QObject* context, std::function<void()> callback);

    // The loaded bank and its lines, waiting for the loading to end; once only (later calls
    // return an empty bank). What the loading threw is thrown here, on the caller's thread.
    LoadedBank take();

  private:
    void _run();
    void _notify();

    mutable std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    LoadedBank loaded_;
    std::exception_ptr failure_;
    // Lives on the event thread: the loading thread posts the "loaded" call to it.
    std::unique_ptr<QObject> notifier_;
    Load load_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
    std::thread thread_;
};

// The real loading: the catalogue's files from `candidate_folders` (BankLoader).
BankPreload::Load load_from_folders(std::function<QStringList()> candidate_folders);

}  // namespace quelvo
