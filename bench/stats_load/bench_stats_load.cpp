// What a statistics file of a given size costs to open: the time to read and parse it and the
// peak memory of the process, for files up to the size limit. Each size is opened in a fresh
// child process so that the peak memory is that file's alone. The figures choose the limit.
#include "records/stats_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

using nlohmann::ordered_json;
using namespace quelvo;

namespace {

template <typename Body>
bool in_child(Body body) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file of about `megabytes` MB: students with long histories of ordinary attempts.
bool write_file_of(const QString& path, int megabytes) {
    const int attempts = megabytes * 1024 * 1024 / 240;  // one record takes about 240 bytes
    ordered_json students = ordered_json::object();
    for (int s = 0; s < 10; ++s) {
        ordered_json history = ordered_json::array();
        for (int i = 0; i < attempts / 10; ++i) {
            history.push_back({{"timestamp", "2025-03-07T14:05:09"},
                               {"score", 40.0 + i % 60},
                               {"total", 100},
                               {"attempted", 90},
                               {"correct", 40 + i % 60},
                               {"wrong", 50 - i % 60 + 10},
                               {"mode", "practice"}});
        }
        students["Student " + std::to_string(s)]["Current Affairs"] = {
            {"attempts", attempts / 10},
            {"best_score", 99.0},
            {"last_score", 50.0},
            {"history", std::move(history)},
            {"mode", "practice"}};
    }
    const std::string bytes = StatsStore::serialize({{"students", std::move(students)}});
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

}  // namespace

int main() {
    QTemporaryDir dir;
    for (const int megabytes : {1, 8, 32, 60}) {
        const QString path = dir.filePath(QStringLiteral("quelvo_stats_%1.json").arg(megabytes));
        // Made and opened in separate children, so that neither inherits the other's memory.
        if (!in_child([&] { return write_file_of(path, megabytes); })) {
            std::printf("[ERROR] could not write the benchmark file\n");
            return 1;
        }
        const bool opened = in_child([&] {
            QElapsedTimer timer;
            timer.start();
            int errors = 0;
            StatsStore store(
                path, [] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)); },
                [&](const QString&) { ++errors; });
            const double ms = timer.nsecsElapsed() / 1e6;
            struct rusage usage {};
            getrusage(RUSAGE_SELF, &usage);
            const double size = QFileInfo(path).size() / (1024.0 * 1024.0);
            std::printf("stats_open_%dmb_file_size: %.1f MB\n", megabytes, size);
            std::printf("stats_open_%dmb_time: %.0f ms\n", megabytes, ms);
            std::printf("stats_open_%dmb_peak_memory: %.0f MB\n", megabytes,
                        usage.ru_maxrss / 1024.0);
            std::printf("stats_open_%dmb_peak_memory_per_file_byte: %.1f x\n", megabytes,
                        usage.ru_maxrss * 1024.0 / QFileInfo(path).size());
            std::fflush(stdout);
            return errors == 0 && !store.document()["students"].empty();
        });
        if (!opened) {
            std::printf("[ERROR] opening the %d MB file failed\n", megabytes);
            return 1;
        }
        QFile::remove(path);
    }
    return 0;
}
