// The storage client: answers come back through the event loop, in the order asked, only to a
// context that still exists, and empty when there is no database; a client that goes first
// drops late answers without harm; the student's history and settings come as typed answers.

#include "progress_test_support.h"
#include "records/progress_client.h"
#include "records/progress_worker.h"
#include "records/stats_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Checks how answers travel between two threads. The test thread owns the client and the context
// objects, while a ProgressWorker runs the posted work on the database's thread. An answer comes
// back as an event, so a test asks, lets the worker get on, and turns the loop before it reads
// what its callbacks wrote. Where something must be destroyed while an answer is outstanding, a
// Gate keeps the worker busy until the test opens it. The client gets its worker through a
// function, which may return null.
const QString STUDENT = QStringLiteral("Ada Obi");

// Returns the condition itself and not whether time ran out, so a condition met during the last
// turn still counts. The 10 ms limit keeps one turn from holding up the next look at the timer.
bool run_loop_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeout_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The right answer is A for every number, so "B", "C" or an empty answer is a miss; the number
// keeps the texts different.
QuestionItem question(int i) {
    QuestionItem q;
    q.question = QStringLiteral("Question %1?").arg(i);
    q.options = {"a", "b", "c", "d"};
    q.correct = QStringLiteral("A");
    return q;
}

// Holds the database's thread until `open()`.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex and not set back, so a wait() that starts after open() returns at once.
    bool is_open = false;
    // The flag changes under the lock, so a waiter can't check it, miss the change and then sleep
    // through the notification. Notifying after the lock is released spares the woken thread a
    // wait for the mutex.
    void open() {
        {
            std::lock_guard lock(mutex);
            is_open = true;
        }
        changed.notify_all();
    }
    // The predicate is checked again after each wake-up, so a spurious one doesn't let the thread
    // through.
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return is_open; });
    }
};

}  // namespace

TEST(ProgressClient, AnswersComeThroughTheEventLoopInTheOrderAsked) {
    ProgressFolder folder;
    auto worker = std::make_unique<ProgressWorker>(
        folder.dir(), [&] { return folder.clock_now; },
        [&](const QString& line) { folder.lines << line; });
    ProgressClient client([&] { return worker.get(); });
    QObject context;
    // Three questions missed yesterday: due today, and to be practised again.
    std::vector<QuestionRecord> rows = records_of_attempt(
        {STUDENT, "Leadership", "practice", "Leadership", folder.clock_now.addDays(-1), 1},
        {question(1), question(2), question(3)}, {"B", "", "C"});
    // Posted before the two questions below, so both must see these rows. None of the answers "B",
    // "" and "C" is A, which gives three misses.
    client.record_sitting(rows, &context);

    QStringList order;
    std::optional<int> due;
    std::optional<QSet<QString>> to_practise;
    client.due_count(STUDENT, folder.clock_now, &context, [&](std::optional<int> n) {
        order << "due";
        due = n;
    });
    client.questions_to_practise(STUDENT, &context, [&](std::optional<QSet<QString>> ids) {
        order << "practise";
        to_practise = ids;
    });
    // Lets the worker finish without turning this thread's loop, so the answers are ready but
    // undelivered when the order is checked.
    worker->wait_idle(5000);
    EXPECT_TRUE(order.isEmpty());  // never inside the asking code: only from the loop
    ASSERT_TRUE(run_loop_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"due", "practise"}));
    EXPECT_EQ(due, std::optional<int>(3));
    ASSERT_TRUE(to_practise);
    EXPECT_EQ(to_practise->size(), 3);
}

TEST(ProgressClient, AnAnswerGoesOnlyToAContextThatStillExists) {
    ProgressFolder folder;
    auto gate = std::make_shared<Gate>();
    auto worker = std::make_unique<ProgressWorker>(
        folder.dir(), [&] { return folder.clock_now; }, [](const QString&) {});
    // The job holds its own shared pointer, so the gate lives as long as the job that waits on it.
    worker->post([gate](ProgressDb&) { gate->wait(); });  // the thread is busy meanwhile
    ProgressClient client([&] { return worker.get(); });
    int calls = 0;
    auto gone = std::make_unique<QObject>();
    QObject stays;
    // The two callbacks add 1 and 10, so the total tells who was answered: 10 means only the
    // surviving context, 11 would mean both.
    client.leeches(STUDENT, gone.get(), [&](auto) { ++calls; });
    client.leeches(STUDENT, &stays, [&](auto) { calls += 10; });
    // Must come before the gate opens: while the worker is blocked, the answer can't have been
    // delivered yet.
    gone.reset();
    gate->open();
    ASSERT_TRUE(run_loop_until([&] { return calls >= 10; }));
    // One more turn gives a wrongly sent answer its chance to arrive before the total is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 10);
}

TEST(ProgressClient, AClientThatGoesFirstDropsItsLateAnswers) {
    ProgressFolder folder;
    auto gate = std::make_shared<Gate>();
    auto worker = std::make_unique<ProgressWorker>(
        folder.dir(), [&] { return folder.clock_now; }, [](const QString&) {});
    worker->post([gate](ProgressDb&) { gate->wait(); });
    int calls = 0;
    QObject context;
    {
        // The client ends with its question still open while the context lives on, so it is the
        // client's end that is tested here.
        ProgressClient client([&] { return worker.get(); });
        client.study_sittings(STUDENT, &context, [&](auto) { ++calls; });
    }
    gate->open();
    // The worker must be done before the loop turns; otherwise zero calls could just mean that the
    // answer wasn't ready.
    worker->wait_idle(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST(ProgressClient, WithoutADatabaseEveryAnswerIsEmptyAndStillComesLater) {
    ProgressFolder folder;
    // A plain file where the folder should be: no database can be made there.
    const QString not_a_folder = QDir(folder.dir()).filePath(QStringLiteral("file"));
    folder.write(QStringLiteral("file"), "x");
    auto unusable = std::make_unique<ProgressWorker>(
        not_a_folder, [&] { return folder.clock_now; }, [](const QString&) {});
    const struct {
        const char* what;
        std::function<ProgressWorker*()> worker;
    } cases[] = {{"no worker", [] { return nullptr; }},
                 {"a folder that cannot hold a database", [&] { return unusable.get(); }}};
    for (const auto& c : cases) {
        ProgressClient client(c.worker);
        QObject context;
        int calls = 0;
        // Starts as false, so it becomes true only through a callback that brought an empty
        // answer.
        bool empty = false;
        client.due_count(STUDENT, folder.clock_now, &context, [&](std::optional<int> n) {
            ++calls;
            empty = !n;
        });
        // Even with no worker to ask, the callback must not run inside the call, so callers meet
        // the same order of events in both cases.
        EXPECT_EQ(calls, 0) << c.what;
        ASSERT_TRUE(run_loop_until([&] { return calls > 0; })) << c.what;
        // Another turn after the first answer would show a second one.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_TRUE(empty) << c.what;
    }
}

TEST(ProgressClient, TheStudentsSettingsAndHistoryAreTypedAnswers) {
    ProgressFolder folder;
    auto worker = std::make_unique<ProgressWorker>(
        folder.dir(), [&] { return folder.clock_now; }, [](const QString&) {});
    folder.write(QStringLiteral("quelvo_stats.json"),
                 R"({"students": {"Ada Obi": {"Leadership": {"attempts": 2, "history": [
                      {"timestamp": "2026-03-01T09:00:00", "score": 40.0, "total": 10},
                      {"timestamp": "2026-03-02T09:00:00", "score": 70.0, "total": 10}]}}}})");
    StatsStore store(
        QDir(folder.dir()).filePath(QStringLiteral("quelvo_stats.json")),
        [&] { return folder.clock_now; }, [](const QString&) {});
    ProgressClient client([&] { return worker.get(); }, [&] { return &store; });
    QObject context;

    // Returned directly, without the event loop or a callback, from the statistics store given as
    // the client's second function.
    const std::vector<ExamProgress> history = client.history(STUDENT);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].exam_key, QStringLiteral("Leadership"));
    EXPECT_EQ(history[0].scores, (std::vector<double>{40, 70}));
    // A part of the student's name must not match "Ada Obi"; the client on the next line has no
    // store at all and also gives an empty history.
    EXPECT_TRUE(client.history(QStringLiteral("Obi")).empty());
    EXPECT_TRUE(ProgressClient([] { return nullptr; }).history(STUDENT).empty());

    // Asked before and after a write: each answer after the writes posted before it.
    std::vector<std::optional<int>> sizes;
    std::vector<std::optional<bool>> offers;
    const auto ask_size = [&] {
        client.text_size(STUDENT, &context, [&](std::optional<int> n) { sizes.push_back(n); });
    };
    const auto ask_offer = [&] {
        client.offer_walkthrough_once(STUDENT, &context,
                                      [&](std::optional<bool> now) { offers.push_back(now); });
    };
    ask_size();
    ask_offer();
    // Posted between the two rounds of questions. The first size is empty because none is set yet,
    // the second is 125; the true and false of the offers show that the database did answer both
    // times.
    client.set_text_size(STUDENT, 125);
    ask_size();
    ask_offer();
    ASSERT_TRUE(run_loop_until([&] { return sizes.size() == 2 && offers.size() == 2; }));
    EXPECT_EQ(sizes, (std::vector<std::optional<int>>{std::nullopt, 125}));
    EXPECT_EQ(offers, (std::vector<std::optional<bool>>{true, false}));  // offered once
}
