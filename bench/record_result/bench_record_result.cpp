// Time of one recorded attempt (lock, re-read check, rebuild of the entry, atomic write) into a
// statistics file with 200 students and one exam key holding 10,000 attempts.
#include "records/stats_store.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using nlohmann::ordered_json;
using namespace quelvo;

namespace {

// Varies the score with i so that the records differ: it runs from 40 to 99 and starts again every
// 60 records, so i = 61 gives 41. ordered_json keeps the keys in the order written here.
ordered_json attempt_record(int i) {
    return {{"timestamp", "2025-03-07T14:05:09"},
            {"score", 40.0 + i % 60},
            {"total", 100},
            {"attempted", 90},
            {"correct", 40 + i % 60},
            {"wrong", 50 - i % 60 + 10},
            {"mode", "practice"}};
}

// Keeps the attempts counter equal to the length of the history; main() relies on that starting
// count when it checks the total at the end.
ordered_json entry_with(int attempts) {
    ordered_json history = ordered_json::array();
    for (int i = 0; i < attempts; ++i)
        history.push_back(attempt_record(i));
    return {{"attempts", attempts},
            {"best_score", 99.0},
            {"last_score", 50.0},
            {"history", std::move(history)},
            {"mode", "practice"}};
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quelvo_stats.json"));
    ordered_json students = ordered_json::object();
    for (int s = 0; s < 200; ++s) {
        ordered_json node = ordered_json::object();
        // Student 0 alone carries the long history, and it is the entry the timed loop extends.
        // The other 199 students add bulk to the file with 5 + 3 records each.
        node["Current Affairs"] = entry_with(s == 0 ? 10000 : 5);
        node["Civil Service Rules"] = entry_with(3);
        students["Student " + std::to_string(s)] = std::move(node);
    }
    {
        // Uses the store's own serializer, so the starting file has the same formatting as the
        // store's output. The enclosing block frees this large string before the timing starts.
        const std::string bytes = StatsStore::serialize({{"students", std::move(students)}});
        QSaveFile file(path);
        // The order matters: QSaveFile writes to a temporary file, and the statistics file appears
        // under its real name only once commit() succeeds.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()) ||
            !file.commit()) {
            std::printf("[ERROR] could not write the benchmark file\n");
            return 1;
        }
    }
    // Declared before the store because the store's error callback refers to it. A single reported
    // line fails the benchmark after the loop.
    std::vector<QString> errors;
    StatsStore store(
        path, [] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)); },
        [&](const QString& line) { errors.push_back(line); });

    constexpr int RUNS = 50;
    std::vector<double> ms;
    std::vector<double> cpu_ms;
    int count = 0;
    for (int i = 0; i < RUNS; ++i) {
        ExamAttempt attempt{QStringLiteral("Current Affairs"),
                            {100, 80, 70, 10, 70},
                            QStringLiteral("practice"),
                            std::nullopt};
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpu_start = std::clock();
        // Each run appends to the same history, so the entry grows from 10,000 to 10,050 attempts
        // during the measurement.
        count = store.record_exam_result(QStringLiteral("Student 0"), attempt);
        cpu_ms.push_back(1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Checks the final count as well as the errors, so that figures from attempts that were not
    // recorded are not printed.
    if (!errors.empty() || count != 10000 + RUNS) {
        std::printf("[ERROR] recording failed (attempts %d)\n", count);
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu_ms.begin(), cpu_ms.end());
    // Wall time includes the two flushes to disk (lock file and statistics file) and the
    // rename; the processor time is what the store itself spends.
    std::printf("record_exam_result_file_size: %.2f MB\n", QFileInfo(path).size() / 1e6);
    std::printf("record_exam_result_median: %.2f ms\n", ms[ms.size() / 2]);
    // With 50 runs the index is 45, the 46th fastest; the median above reads index 25.
    std::printf("record_exam_result_p90: %.2f ms\n", ms[ms.size() * 9 / 10]);
    std::printf("record_exam_result_max: %.2f ms\n", ms.back());
    std::printf("record_exam_result_cpu_median: %.2f ms\n", cpu_ms[cpu_ms.size() / 2]);
    // Exit code 2 means the median went over the 20 ms limit, as distinct from 1 for a run that
    // failed.
    return ms[ms.size() / 2] <= 20.0 ? 0 : 2;
}
