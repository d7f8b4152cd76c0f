// The console channel shared by the event thread and the worker threads: whole lines, one at
// a time, whichever thread hands them over.
#include "console/line_sink.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace quelvo {
namespace {

// A sink that writes a line a character at a time, giving way between characters, as a
// terminal's writes may: two lines written at once without a lock come out mixed.
struct SlowTerminal {
    std::mutex mutex;
    QString text;
    void write(const QString& line) {
        for (const QChar c : line + u'\n') {
            {
                std::lock_guard lock(mutex);
                text += c;
            }
            std::this_thread::yield();
        }
    }
};

TEST(LineSink, LinesFromSeveralThreadsComeOutWhole) {
    SlowTerminal terminal;
    const LineSink console =
        one_line_at_a_time([&terminal](const QString& line) { terminal.write(line); });
    constexpr int THREADS = 4;
    constexpr int LINES = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // Each thread its own copy of the sink, as each worker keeps one.
        threads.emplace_back([console, t] {
            for (int i = 0; i < LINES; ++i)
                console(QStringLiteral("[INFO] thread %1 line %2 of the database's work")
                            .arg(t)
                            .arg(i));
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    QStringList lines = terminal.text.split(u'\n');
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), THREADS * LINES);
    std::vector<int> next(THREADS, 0);
    for (const QString& line : lines) {
        const int t = line.section(u' ', 2, 2).toInt();
        ASSERT_TRUE(t >= 0 && t < THREADS) << line.toStdString();
        ASSERT_EQ(
            line,
            QStringLiteral("[INFO] thread %1 line %2 of the database's work").arg(t).arg(next[t]));
        ++next[t];
    }
}

}  // namespace
}  // namespace quelvo
