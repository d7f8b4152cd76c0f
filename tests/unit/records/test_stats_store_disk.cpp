// The store against the real conditions of a student's computer: a full disk, a second
// instance that stalls while it holds the lock, special files and a huge file in the place of
// the statistics file.
#include "stats_test_support.h"
#include "tests/support/small_disk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace quelvo {
namespace {

using quelvo::testing::SmallDisk;
using testing::practice;
using testing::StatsFolder;

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

nlohmann::ordered_json parse(const QByteArray& bytes) {
    return nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
}

// A statistics file with `attempts` attempts of Ada at Ethics.
QByteArray file_with_attempts(int attempts) {
    StatsFolder folder;
    auto store = folder.open_store();
    for (int i = 0; i < attempts; ++i)
        store->record_exam_result("Ada", practice("Ethics", 40 + i));
    return folder.read();
}

int recorded_attempts(const QByteArray& bytes) {
    const auto doc = parse(bytes);
    if (doc.is_discarded())
        return -1;
    return static_cast<int>(doc["students"]["Ada"]["Ethics"]["history"].size());
}

struct Sink {
    QStringList lines;
    LineSink sink() {
        return [this](const QString& line) { lines << line; };
    }
};

StatsStore::Clock fixed_clock() {
    return [] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)); };
}

TEST(StatsStoreDisk, AFullDiskKeepsTheOldFileAndTheAttemptIsWrittenWhenThereIsRoom) {
    SmallDisk disk("128k");
    REQUIRE_MOUNTED(disk);
    const QByteArray twenty = file_with_attempts(20);
    write_file(disk.stats(), twenty);
    disk.fill_leaving(0);

    Sink out;
    StatsStore store(disk.stats(), fixed_clock(), out.sink());
    EXPECT_EQ(store.record_exam_result("Ada", practice("Ethics", 90)), 21);
    EXPECT_EQ(read_file(disk.stats()), twenty);
    ASSERT_EQ(out.lines.size(), 1);
    EXPECT_TRUE(
        out.lines[0].startsWith("[ERROR] Could not write statistics file " + disk.stats() + ": "))
        << out.lines[0].toStdString();
    EXPECT_EQ(store.unsaved_attempts(), 1u);
    EXPECT_EQ(store.attempt_info("Ada", "Ethics").attempts, 21);
    EXPECT_EQ(disk.entries(), (QStringList{"fill", "quelvo_stats.json"}));

    // Still full: the next recording fails the same way and keeps both.
    EXPECT_EQ(store.record_exam_result("Ada", practice("Ethics", 91)), 22);
    EXPECT_EQ(read_file(disk.stats()), twenty);
    EXPECT_EQ(store.unsaved_attempts(), 2u);

    // Space freed: the next recording writes all three.
    QFile::remove(disk.path("fill"));
    EXPECT_EQ(store.record_exam_result("Ada", practice("Ethics", 92)), 23);
    EXPECT_EQ(store.unsaved_attempts(), 0u);
    EXPECT_EQ(recorded_attempts(read_file(disk.stats())), 23);
    EXPECT_EQ(out.lines.size(), 2);
}

TEST(StatsStoreDisk, ADiskFilledToJustShortOfTheNeededSizeNeverLeavesAPartialFile) {
    SmallDisk disk("128k");
    REQUIRE_MOUNTED(disk);
    const QByteArray twenty = file_with_attempts(20);
    const qint64 needed = file_with_attempts(21).size();
    int written = 0;
    int refused = 0;
    // From room to spare down to nothing, a few hundred bytes at a time.
    for (qint64 room = needed + 12288; room >= 0; room -= 300) {
        SCOPED_TRACE("free bytes left: " + std::to_string(room));
        disk.clear();
        write_file(disk.stats(), twenty);
        disk.fill_leaving(room);

        Sink out;
        StatsStore store(disk.stats(), fixed_clock(), out.sink());
        EXPECT_EQ(store.record_exam_result("Ada", practice("Ethics", 90)), 21);
        const QByteArray now = read_file(disk.stats());
        if (store.unsaved_attempts() == 0) {
            ++written;
            EXPECT_TRUE(out.lines.isEmpty());
            EXPECT_EQ(recorded_attempts(now), 21);
        } else {
            ++refused;
            EXPECT_EQ(now, twenty);
            ASSERT_EQ(out.lines.size(), 1);
            EXPECT_TRUE(out.lines[0].startsWith("[ERROR] Could not write statistics file "));
        }
        EXPECT_EQ(disk.entries(), (QStringList{"fill", "quelvo_stats.json"}));

        QFile::remove(disk.path("fill"));
        EXPECT_EQ(store.record_exam_result("Ada", practice("Ethics", 95)), 22);
        EXPECT_EQ(store.unsaved_attempts(), 0u);
        EXPECT_EQ(recorded_attempts(read_file(disk.stats())), 22);
    }
    // The loop crossed the line between enough room and too little.
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

// The application object that QProcess and the store's retry timer need.
QCoreApplication& core_app() {
    static int argc = 1;
    static char name[] = "records_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return *QCoreApplication::instance();
}

// Reads the file as a bystander would. On Windows it is opened with FILE_SHARE_DELETE, so
// that a writer can replace it meanwhile: with QFile's share mode the replacement would fail.
QByteArray read_beside_writers(const QString& path) {
#ifdef _WIN32
    const QString native = QDir::toNativeSeparators(path);
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    QByteArray bytes;
    char chunk[1 << 16];
    DWORD got = 0;
    while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.append(chunk, static_cast<qsizetype>(got));
    CloseHandle(handle);
    return bytes;
#else
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
#endif
}

// Starts the other instance: it takes the lock, holds it `hold_ms`, then commits `student`.
void start_holder(QProcess& holder, const QString& stats, int hold_ms, const QString& student,
                  const QStringList& more = {}) {
    holder.start(QStringLiteral(QUELVO_STATS_LOCK_HOLDER),
                 QStringList{stats, QString::number(hold_ms), student} + more);
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "locked");
}

bool finished(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(10000);
}

TEST(StatsStoreDisk, AStalledSecondInstanceIsWaitedForAndItsAttemptKept) {
    core_app();
    StatsFolder folder;
    const QByteArray before = file_with_attempts(3);
    folder.write(before);
    auto store = folder.open_store();

    QProcess holder;
    start_holder(holder, folder.path(), 8000, QStringLiteral("Bola"));
    // The recording does not wait for the holder: it returns while the holder still runs, with
    // the attempt counted in memory and nothing written.
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 90)), 4);
    EXPECT_EQ(holder.state(), QProcess::Running);
    EXPECT_TRUE(store->waiting_for_lock());
    EXPECT_EQ(store->unsaved_attempts(), 1u);
    EXPECT_EQ(store->attempt_info("Ada", "Ethics").last, 90.0);

    // The background retry runs on the event loop; the file is never touched while the other
    // instance holds the lock.
    QElapsedTimer waited;
    waited.start();
    bool released = false;
    while (store->unsaved_attempts() > 0 && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Read first, then look for the holder's mark that it lets go: a file that shows this
        // instance's attempt before the mark was there would have been written under its lock.
        const QByteArray now = read_beside_writers(folder.path());
        released = released || QFileInfo::exists(folder.path() + QStringLiteral(".released"));
        if (!released) {
            ASSERT_EQ(recorded_attempts(now), 3)
                << "holder " << (holder.state() == QProcess::Running ? "running" : "ended")
                << ", exit code " << holder.exitCode() << ", after " << waited.elapsed()
                << " ms; lines: " << folder.lines.join(u'|').toStdString();
        }
        QThread::msleep(20);
    }
    ASSERT_TRUE(finished(holder));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_EQ(store->unsaved_attempts(), 0u);
    EXPECT_FALSE(store->waiting_for_lock());

    // Both attempts are on disk: the holder's and this instance's.
    const auto doc = folder.parsed();
    EXPECT_EQ(doc["students"]["Bola"]["Ethics"]["attempts"], 1);
    EXPECT_EQ(doc["students"]["Ada"]["Ethics"]["attempts"], 4);
    EXPECT_EQ(doc["students"]["Ada"]["Ethics"]["history"].size(), 4u);
    // One warning for the whole wait (it lasted more than five seconds), and one line when the
    // attempt was written.
    ASSERT_EQ(folder.lines.size(), 2) << folder.lines.join('\n').toStdString();
    EXPECT_EQ(folder.lines[0],
              "[WARN] " + folder.path() +
                  ".lock is held by another instance; 1 attempt(s) kept in memory and written "
                  "as soon as it is free");
    EXPECT_EQ(folder.lines[1],
              "[INFO] Statistics written to " + folder.path() + " after the lock was freed");
}

// Another program that has the statistics file open while it is replaced: a reader, an
// antivirus scanner, a backup. Windows refuses the rename meanwhile; the commit is tried again
// in the background within seconds, without a line for so short a hold. POSIX renames over an
// open file at once.
TEST(StatsStoreDisk, AFileHeldOpenByAnotherProgramIsWrittenSoonAfterItIsClosed) {
    core_app();
    StatsFolder folder;
    folder.write(file_with_attempts(1));
    auto store = folder.open_store();
    {
#ifdef _WIN32
        // Opened as most programs open a file: others may read and write it, not delete it.
        const QString native = QDir::toNativeSeparators(folder.path());
        HANDLE reader = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
#else
        QFile reader(folder.path());
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
#endif
        EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 80)), 2);
#ifdef _WIN32
        EXPECT_EQ(store->unsaved_attempts(), 1u);
        EXPECT_TRUE(store->waiting_for_lock());
        QThread::msleep(700);  // a scanner's look
        QCoreApplication::processEvents();
        EXPECT_EQ(store->unsaved_attempts(), 1u);
        CloseHandle(reader);
#else
        EXPECT_EQ(store->unsaved_attempts(), 0u);
#endif
    }
    QElapsedTimer waited;
    waited.start();
    while (store->unsaved_attempts() > 0 && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_EQ(store->unsaved_attempts(), 0u);
    EXPECT_LT(waited.elapsed(), 3000);
    EXPECT_FALSE(store->waiting_for_lock());
    EXPECT_EQ(recorded_attempts(folder.read()), 2);
    EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
    // Nothing left beside it by the refused tries.
    EXPECT_EQ(folder.entries(), QStringList{"quelvo_stats.json"});
}

TEST(StatsStoreDisk, TheStoresEndWaitsForTheLockAndWritesWhatIsPending) {
    core_app();
    StatsFolder folder;
    QProcess holder;
    {
        auto store = folder.open_store();
        start_holder(holder, folder.path(), 3000, QStringLiteral("Bola"));
        store->record_exam_result("Ada", practice("Ethics", 60));
        store->record_exam_result("Ada", practice("Ethics", 70));
        EXPECT_EQ(store->unsaved_attempts(), 2u);
        EXPECT_FALSE(QFileInfo::exists(folder.path()));
    }  // the end of the store: as at the application's close
    ASSERT_TRUE(finished(holder));
    EXPECT_EQ(holder.exitCode(), 0);
    const auto doc = folder.parsed();
    EXPECT_EQ(doc["students"]["Bola"]["Ethics"]["attempts"], 1);
    EXPECT_EQ(doc["students"]["Ada"]["Ethics"]["attempts"], 2);
    ASSERT_FALSE(folder.lines.isEmpty());
    EXPECT_EQ(folder.lines[0], "[INFO] Waiting for " + folder.path() +
                                   ".lock to write 2 statistics attempt(s) before closing");
}

TEST(StatsStoreDisk, ALockLeftByADeadInstanceIsTakenOver) {
    core_app();
    StatsFolder folder;
    QProcess holder;
    start_holder(holder, folder.path(), 60000, QString());
    holder.kill();
    ASSERT_TRUE(finished(holder));
    ASSERT_TRUE(QFileInfo::exists(folder.path() + ".lock"));
    auto store = folder.open_store();
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 60)), 1);
    EXPECT_EQ(store->unsaved_attempts(), 0u);
    EXPECT_TRUE(folder.lines.isEmpty());
}

// What a power cut or another program can leave in the lock's place. None of it may hang a
// recording or the store's end: a lock that is not a regular file is named in one line and the
// file written without it; an empty lock that no process holds is taken over at once.
TEST(StatsStoreDisk, ALockFileThatIsNoLockNeverHangsAndIsReportedOnce) {
    struct Case {
        const char* name;
        std::function<void(const QString& lock)> make;
        const char* reason;  // empty: taken over without a line
    };
    const std::vector<Case> cases = {
        {"folder", [](const QString& lock) { ASSERT_TRUE(QDir().mkpath(lock + "/inside")); },
         "it is a folder, not a file"},
        {"empty file from a power cut",
         [](const QString& lock) {
             QFile file(lock);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-30),
                                          QFileDevice::FileModificationTime));
         },
         ""},
#ifndef _WIN32
        {"pipe", [](const QString& lock) { ASSERT_EQ(::mkfifo(QFile::encodeName(lock), 0600), 0); },
         "it is a pipe (FIFO), not a regular file"},
        {"link",
         [](const QString& lock) {
             ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(lock).constData()), 0);
         },
         "it is a link, not a regular file"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatsFolder folder;
        const QString lock = folder.path() + ".lock";
        c.make(lock);
        QElapsedTimer took;
        took.start();
        {
            auto store = folder.open_store();
            EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 60)), 1);
            EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 70)), 2);
            EXPECT_EQ(store->unsaved_attempts(), 0u);
        }  // the store's end
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_EQ(folder.parsed()["students"]["Ada"]["Ethics"]["attempts"], 2);
        if (*c.reason == '\0') {
            EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
        } else {
            ASSERT_EQ(folder.lines.size(), 1) << folder.lines.join('\n').toStdString();
            EXPECT_EQ(folder.lines[0], "[ERROR] Lock file " + lock +
                                           " cannot be used: " + c.reason +
                                           "; statistics are written without it until it is "
                                           "removed");
            // Never removed: it is not ours.
            EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo::exists(lock));
        }
    }
}

// An empty lock file that a live process holds is that process's lock: waited for, and written
// after it lets go.
TEST(StatsStoreDisk, AnEmptyLockThatALiveProcessHoldsIsWaitedFor) {
#ifdef _WIN32
    GTEST_SKIP() << "a held lock file cannot be emptied on Windows: it is open without sharing";
#else
    core_app();
    StatsFolder folder;
    QProcess holder;
    start_holder(holder, folder.path(), 3000, QString(), {QStringLiteral("empty-lock")});
    ASSERT_EQ(QFileInfo(folder.path() + ".lock").size(), 0);
    auto store = folder.open_store();
    EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 60)), 1);
    EXPECT_TRUE(store->waiting_for_lock());
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
    ASSERT_TRUE(finished(holder));
    EXPECT_EQ(holder.exitCode(), 0);
    store->write_pending_before_exit();
    EXPECT_EQ(store->unsaved_attempts(), 0u);
    EXPECT_EQ(folder.parsed()["students"]["Ada"]["Ethics"]["attempts"], 1);
#endif
}

TEST(StatsStoreDisk, ASpecialOrHugeFileInThePlaceOfTheStatisticsFileIsSetAside) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
    // Named pipes and device files are POSIX's: a Windows process meets neither here.
#ifndef _WIN32
        {"FIFO", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         "it is a pipe (FIFO), not a regular file"},
        {"link to /dev/zero", [](const QString& p) { QFile::link("/dev/zero", p); },
         "it is a device, not a regular file"},
        {"link to /dev/urandom", [](const QString& p) { QFile::link("/dev/urandom", p); },
         "it is a device, not a regular file"},
#endif
        {"over the size limit",
         [](const QString& p) {
             QFile file(p);
             file.open(QIODevice::WriteOnly);
             file.resize(StatsStore::MAX_FILE_BYTES + 1);  // sparse: no disk space used
         },
         "64.0 MB, above the limit of 64 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatsFolder folder;
        c.make(folder.path());
        auto store = folder.open_store();
        EXPECT_EQ(store->attempt_info("Ada", "Ethics").attempts, 0);
        EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 55)), 1);
        EXPECT_EQ(store->unsaved_attempts(), 0u);
        const QString aside = folder.path() + ".unreadable-20250307-140509";
        EXPECT_TRUE(QFileInfo(aside).exists() || QFileInfo(aside).isSymLink());
        EXPECT_TRUE(QFileInfo(folder.path()).isFile());
        EXPECT_EQ(folder.parsed()["students"]["Ada"]["Ethics"]["attempts"], 1);
        ASSERT_FALSE(folder.lines.isEmpty());
        EXPECT_EQ(folder.lines.back(), "[WARN] " + folder.path() +
                                           " could not be read as a statistics file (" + c.reason +
                                           "); kept as " + aside);
    }
}

TEST(StatsStoreDisk, AFileOverTheSizeLimitIsNamedWithItsSizeWhenTheStoreOpens) {
    StatsFolder folder;
    {
        QFile file(folder.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(StatsStore::MAX_FILE_BYTES + 10 * 1024 * 1024));
    }
    auto store = folder.open_store();
    EXPECT_EQ(folder.lines,
              QStringList{"[ERROR] Unable to read statistics file " + folder.path() +
                          ": it is 74.0 MB, above the limit of 64 MB for a statistics "
                          "file; it is set aside at the next recording"});
    EXPECT_EQ(QFileInfo(folder.path()).size(), StatsStore::MAX_FILE_BYTES + 10 * 1024 * 1024);
}

}  // namespace
}  // namespace quelvo
