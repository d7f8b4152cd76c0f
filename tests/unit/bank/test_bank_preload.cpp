#include "bank/bank_preload.h"

#include "bank/catalogue.h"
#include "bank_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

namespace quelvo {
namespace {

using testing_support::AssetFolders;

const QByteArray ONE_QUESTION =
    R"([{"question":"Q","options":{"A":"a","B":"b","C":"c","D":"d"},"correct":"B"}])";

// The event loop that the preload's "loaded" call reaches, run until `done` or 5 s.
template <typename Done>
void run_events_until(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class BankPreloadTest : public ::testing::Test {
  protected:
    int argc_ = 1;
    char name_[16] = "bank_tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
};

// The preloaded bank and its console lines are exactly what a load on the calling thread
// gives, in the same order.
TEST_F(BankPreloadTest, GivesTheBankAndTheLinesOfALoadHere) {
    AssetFolders assets;
    const auto& catalogue = subject_catalogue();
    assets.write(0, preferred_file_name(catalogue[0]), ONE_QUESTION);
    assets.write(0, preferred_file_name(catalogue[3]), "[");  // malformed: an error line
    QStringList here_lines;
    const QuestionBank here = assets.loader(here_lines).load_full_question_bank();

    BankPreload preload(load_from_folders([folders = assets.folders()] { return folders; }));
    LoadedBank loaded = preload.take();
    EXPECT_TRUE(preload.ready());
    EXPECT_EQ(QStringList(loaded.lines.begin(), loaded.lines.end()), here_lines);
    ASSERT_EQ(loaded.bank.size(), here.size());
    for (size_t i = 0; i < here.size(); ++i) {
        EXPECT_EQ(loaded.bank[i].first, here[i].first);
        EXPECT_EQ(loaded.bank[i].second.size(), here[i].second.size());
    }
    EXPECT_EQ(find_subject(loaded.bank, display_name(catalogue[0]))->size(), 1u);
    // Handed over once.
    EXPECT_TRUE(preload.take().bank.empty());
}

// The loading runs off the calling thread; the "loaded" call comes on the event thread,
// once per waiter, also for a waiter that comes after the loading ended, and not for one
// whose context is gone.
TEST_F(BankPreloadTest, CallsItsWaitersOnTheEventThreadOnceLoaded) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id loading_thread;
    BankPreload preload([&](const LineSink& sink) {
        loading_thread = std::this_thread::get_id();
        released.wait();
        sink(QStringLiteral("[INFO] loaded"));
        return QuestionBank{};
    });
    int first = 0;
    int gone = 0;
    std::thread::id called_on;
    QObject context;
    auto* doomed = new QObject;
    preload.when_ready(&context, [&] {
        ++first;
        called_on = std::this_thread::get_id();
    });
    preload.when_ready(doomed, [&] { ++gone; });
    delete doomed;
    QCoreApplication::processEvents();
    EXPECT_FALSE(preload.ready());
    EXPECT_EQ(first, 0);

    release.set_value();
    run_events_until([&] { return first > 0; });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(called_on, std::this_thread::get_id());
    EXPECT_NE(loading_thread, std::this_thread::get_id());

    int late = 0;
    preload.when_ready(&context, [&] { ++late; });
    EXPECT_EQ(late, 0);  // from the event loop, not from inside when_ready
    run_events_until([&] { return late > 0; });
    EXPECT_EQ(late, 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(preload.take().lines, std::vector<QString>{QStringLiteral("[INFO] loaded")});
}

// A preload made to start later loads nothing until it is started or its bank is wanted.
TEST_F(BankPreloadTest, StartsLaterOnlyWhenStartedOrWanted) {
    std::atomic<int> loads{0};
    const auto load = [&](const LineSink&) {
        ++loads;
        return QuestionBank{};
    };
    {
        BankPreload later(load, BankPreload::Start::Later);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(loads, 0);
        EXPECT_FALSE(later.ready());
        later.start();
        later.start();  // once only
        later.take();
        EXPECT_EQ(loads, 1);
    }
    {
        BankPreload wanted(load, BankPreload::Start::Later);
        wanted.take();  // starts it
        EXPECT_EQ(loads, 2);
    }
    {
        BankPreload waited(load, BankPreload::Start::Later);
        QObject context;
        bool called = false;
        waited.when_ready(&context, [&] { called = true; });  // starts it
        run_events_until([&] { return called; });
        EXPECT_TRUE(called);
        EXPECT_EQ(loads, 3);
    }
    BankPreload never(load, BankPreload::Start::Later);  // destroyed without a thread
}

// What the loading throws reaches the thread that takes the bank, as a load there would.
TEST_F(BankPreloadTest, ThrowsWhatTheLoadingThrewWhereTheBankIsTaken) {
    BankPreload preload([](const LineSink&) -> QuestionBank { throw std::bad_alloc(); });
    EXPECT_THROW(preload.take(), std::bad_alloc);
    EXPECT_TRUE(preload.ready());
}

}  // namespace
}  // namespace quelvo
