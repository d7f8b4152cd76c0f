// The log file beside the statistics file: every line with its time, rotated at 1 MB with three
// older files kept, whole lines from several threads, and never a hang on a file that is not a
// regular one.
#include "console/log_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quelvo {
namespace {

// A fixed clock makes the start of every line predictable: "2026-03-07 14:05:09 " takes 20
// characters, which the offsets further down rely on.
const QDateTime WHEN(QDate(2026, 3, 7), QTime(14, 5, 9));

// The newline after the last line would give an empty extra element, which is removed. A file that
// cannot be opened gives an empty list, so the caller's comparison fails rather than this helper.
QStringList lines_of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(LogFile, EveryLineIsKeptWithItsTime) {
    QTemporaryDir dir;
    LogFile log(dir.filePath("quelvo.log"), [] { return WHEN; });
    log.write("[INFO] Loaded 3 subjects");
    // The non-ASCII letter and the backslashes show that the text is stored as UTF-8 and without
    // escaping.
    log.write(QString::fromUtf8("[ERROR] Could not write statistics file C:\\Users\\Zoë\\a.json"));
    EXPECT_EQ(lines_of(log.path()),
              (QStringList{"2026-03-07 14:05:09 [INFO] Loaded 3 subjects",
                           QString::fromUtf8("2026-03-07 14:05:09 [ERROR] Could not write "
                                             "statistics file C:\\Users\\Zoë\\a.json")}));
}

TEST(LogFile, TheFileIsRotatedAtOneMegabyteAndThreeOlderOnesKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quelvo.log");
    LogFile log(path, [] { return WHEN; });
    const QString filler(10000, u'x');
    // Each line is 20 characters of time, 7 of "[INFO] ", 4 digits, a space and 10000 of filler,
    // 10033 bytes with its newline. 460 of them exceed what four files hold, so the oldest lines
    // must be gone at the end.
    constexpr int LINES = 460;  // about 4.4 MB
    for (int i = 0; i < LINES; ++i)
        log.write(QStringLiteral("[INFO] %1 ").arg(i, 4, 10, QLatin1Char('0')) + filler);

    EXPECT_FALSE(QFile::exists(path + ".4"));
    // Oldest first: .3, .2, .1, then the current file; each full but never past the limit,
    // and the numbers run on from one file to the next up to the last line.
    int expected = -1;
    for (const QString& name : {path + ".3", path + ".2", path + ".1", path}) {
        SCOPED_TRACE(name.toStdString());
        const qint64 size = QFileInfo(name).size();
        EXPECT_LE(size, LogFile::MAX_BYTES);
        // A rotated file may fall short of the limit by less than one line of 10033 bytes, hence
        // the margin of 10100. The current file may have any size up to the limit.
        if (name != path) {
            EXPECT_GT(size, LogFile::MAX_BYTES - 10100);
        }
        for (const QString& line : lines_of(name)) {
            ASSERT_TRUE(line.startsWith("2026-03-07 14:05:09 [INFO] "))
                << line.left(40).toStdString();
            // The number starts after the time (20) and "[INFO] " (7), and its zero padding keeps
            // it four characters wide.
            const int number = line.mid(27, 4).toInt();
            // The first line read only sets the starting number, because the lines before it went
            // with the dropped file. From then on a gap, a repeat or a wrong file order fails.
            if (expected >= 0) {
                EXPECT_EQ(number, expected);
            }
            expected = number + 1;
        }
    }
    // The last line written has number 459, so the next expected one equals LINES.
    EXPECT_EQ(expected, LINES);
}

TEST(LogFile, LinesFromSeveralThreadsStayWhole) {
    QTemporaryDir dir;
    LogFile log(dir.filePath("quelvo.log"), [] { return WHEN; });
    std::vector<std::thread> threads;
    // Each thread fills its lines with a letter of its own, 'a' to 'd', so a piece of another
    // thread's line would show up in the tail.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.write(QStringLiteral("[INFO] thread %1 line %2 ").arg(t).arg(i) +
                          QString(300, QChar(u'a' + t)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const QStringList lines = lines_of(log.path());
    ASSERT_EQ(lines.size(), 800);
    for (const QString& line : lines) {
        // The last character tells which letter the line should carry; all of the last 300 must
        // then match it.
        const QChar fill = line.back();
        EXPECT_TRUE(line.endsWith(QString(300, fill))) << line.toStdString();
    }
}

TEST(LogFile, APlaceThatIsNoFileIsReportedOnceAndNeverHangs) {
    struct Case {
        const char* name;
        bool (*make)(const QString& path);
    };
    // Opening a pipe for writing normally waits for a reader, and none comes here, so the log must
    // give up on it without waiting. mkfifo is POSIX only, which leaves Windows with the folder
    // case.
    const std::vector<Case> cases = {
        {"folder", [](const QString& path) { return QDir().mkpath(path); }},
#ifndef _WIN32
        {"pipe", [](const QString& path) { return ::mkfifo(QFile::encodeName(path), 0600) == 0; }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("quelvo.log");
        ASSERT_TRUE(c.make(path));
        QStringList trouble;
        LogFile log(
            path, [] { return WHEN; }, [&](const QString& line) { trouble << line; });
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 3; ++i)
            log.write("[ERROR] something");
        EXPECT_LT(took.elapsed(), 2000);
        // Three failed writes give a single warning. The size is asserted because the next check
        // reads the first element.
        ASSERT_EQ(trouble.size(), 1);
        EXPECT_TRUE(trouble[0].startsWith("[WARN] Could not write the log file " + path + ": "))
            << trouble[0].toStdString();
    }
}

TEST(LogFile, BothSinksGetEveryLineInOrder) {
    QStringList first;
    QStringList second;
    // The second sink marks its lines with "2:", so the two lists cannot be mistaken for each
    // other.
    const LineSink sink = both_sinks([&](const QString& line) { first << line; },
                                     [&](const QString& line) { second << "2:" + line; });
    sink("[INFO] a");
    sink("[WARN] b");
    EXPECT_EQ(first, (QStringList{"[INFO] a", "[WARN] b"}));
    EXPECT_EQ(second, (QStringList{"2:[INFO] a", "2:[WARN] b"}));
}

}  // namespace
}  // namespace quelvo
