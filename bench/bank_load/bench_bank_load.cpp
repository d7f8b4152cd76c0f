// Start-up bank load: a synthetic bank of 96 files with 1,000 questions each is written to a
// temporary folder, then loaded as the app loads it (locate, read, parse, normalize,
// de-duplicate, audit). Beside it the floor: reading the same bytes, and reading and parsing
// them without building anything. Peak memory is measured in a child process.

#include "bank/bank_file_reader.h"
#include "bank/bank_loader.h"
#include "bank/catalogue.h"
#include "bank_generator.h"
#include "bench/support/bench_timing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace quelvo::bench;

long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// The start-up's work: load and audit. The bank is handed back so that freeing it stays
// outside the timed part.
quelvo::QuestionBank load_bank(const QString& assets, unsigned threads) {
    quelvo::BankLoader loader([assets] { return QStringList{assets}; }, [](const QString&) {});
    loader.set_thread_count(threads);
    quelvo::QuestionBank bank = loader.load_full_question_bank();
    quelvo::audit_loaded_subjects(bank, [](const QString&) {});
    return bank;
}

qsizetype record_count(const quelvo::QuestionBank& bank) {
    qsizetype n = 0;
    for (const auto& [name, list] : bank)
        n += static_cast<qsizetype>(list.size());
    return n;
}

// Median time of `runs` loads; each bank is freed after its clock has stopped.
double median_load_ms(int runs, const QString& assets, unsigned threads, qsizetype& records) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        quelvo::QuestionBank bank = load_bank(assets, threads);
        times.push_back(ms_since(start));
        records = record_count(bank);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs `per_file` over every bank file on `threads` threads.
void over_files(const QStringList& files, unsigned threads,
                const std::function<void(const QString&)>& per_file) {
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i = next++; i < files.size(); i = next++)
            per_file(files[i]);
    };
    std::vector<std::jthread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Child mode: load once and print the peak resident memory growth in kB.
int child_main(const QString& assets) {
    const long before = status_kb("VmRSS:");
    const quelvo::QuestionBank bank = load_bank(assets, 0);
    const long peak = status_kb("VmHWM:");
    const qsizetype n = record_count(bank);
    std::printf("%ld %lld\n", peak - before, static_cast<long long>(n));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child")
        return child_main(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const QString assets = dir.path() + QStringLiteral("/assets");
    QDir().mkpath(assets);
    const std::uint64_t bytes = quelvo::bench::write_synthetic_bank(assets, 1000);
    if (bytes == 0) {
        std::fprintf(stderr, "[ERROR] Unable to write the synthetic bank\n");
        return 2;
    }
    QStringList files;
    for (const auto& row : quelvo::subject_catalogue())
        files << assets + QLatin1Char('/') + quelvo::preferred_file_name(row);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    constexpr int RUNS = 9;

    qsizetype records = 0;
    load_bank(assets, 0);  // warm the page cache
    const double load_ms = median_load_ms(RUNS, assets, 0, records);
    qsizetype serial_records = 0;
    const double load_serial_ms = median_load_ms(3, assets, 1, serial_records);

    const double read_ms = median_ms(RUNS, [&] {
        over_files(files, threads, [](const QString& f) { (void)read_all(f).size(); });
    });
    const double read_parse_ms = median_ms(RUNS, [&] {
        over_files(files, threads, [](const QString& f) {
            thread_local quelvo::BankFileReader reader;
            simdjson::dom::element doc;
            if (reader.read(f, doc))
                std::fprintf(stderr, "[ERROR] %s\n", qPrintable(f));
        });
    });
    std::vector<QByteArray> contents;
    for (const QString& f : files)
        contents.push_back(read_all(f));
    const double simdjson_serial_ms = median_ms(3, [&] {
        simdjson::dom::parser parser;
        for (const QByteArray& c : contents) {
            simdjson::dom::element doc;
            if (parser.parse(c.constData(), static_cast<size_t>(c.size())).get(doc))
                std::fprintf(stderr, "[ERROR] simdjson\n");
        }
    });
    const double nlohmann_serial_ms = median_ms(3, [&] {
        for (const QByteArray& c : contents) {
            const auto doc = nlohmann::ordered_json::parse(c.constData(), c.constData() + c.size());
            if (doc.is_null())
                std::fprintf(stderr, "[ERROR] nlohmann\n");
        }
    });

    long growth_kb = -1;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "\"" + self + "\" --child \"" + assets.toStdString() + "\"";
    (void)argv;
    if (FILE* child = popen(command.c_str(), "r")) {
        long long n = 0;
        if (std::fscanf(child, "%ld %lld", &growth_kb, &n) != 2)
            growth_kb = -1;
        pclose(child);
    }

    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("bank_bytes: %.1f MB\n", mb);
    std::printf("bank_records_loaded: %lld records\n", static_cast<long long>(records));
    std::printf("bank_load_threads: %u threads\n", threads);
    std::printf("bank_load: %.1f ms\n", load_ms);
    std::printf("bank_load_single_thread: %.1f ms\n", load_serial_ms);
    std::printf("bank_floor_read: %.1f ms\n", read_ms);
    std::printf("bank_floor_read_and_parse: %.1f ms\n", read_parse_ms);
    std::printf("bank_parse_simdjson_single_thread: %.1f ms\n", simdjson_serial_ms);
    std::printf("bank_parse_nlohmann_single_thread: %.1f ms\n", nlohmann_serial_ms);
    std::printf("bank_load_peak_rss_growth: %.1f MB\n", growth_kb * 1024.0 / 1e6);
    std::printf("bank_load_peak_memory_ratio: %.2f x\n",
                growth_kb < 0 ? -1.0 : growth_kb * 1024.0 / static_cast<double>(bytes));
    return 0;
}
