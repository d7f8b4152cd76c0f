// Start-up bank load, for two synthetic banks of 96 files (300 and 1,000 questions per file)
// written to a temporary folder by our own generator.
//
// In process: the bank is loaded as the app loads it (locate, read, parse, normalize,
// de-duplicate, audit), warm, on every hardware thread and on one; beside it the floor of
// reading the same bytes, and of reading and parsing them without building anything.
//
// Whole process: the bank checker is started afresh for each run, pinned to 2 cores (the
// most idle ones, or QUELVO_BENCH_CORES), with its wall time and peak memory, once with the
// bank files in the page cache ("cold": a new process) and once with them evicted from it
// before each run ("evicted": as after switching the laptop on). The floor of each is `cat`
// of the same files in the same state, run in the same rounds; the process floor is the same
// checker over an empty bank. QUELVO_BENCH_BASELINE_CHECKER names another checker binary to
// run in the same rounds, for a before/after ratio.
//
// `bench_bank_load --write-bank BASE_DIR N` only writes a bank of N questions per file into
// BASE_DIR/assets (for profiling by hand).

#include "bank/bank_file_reader.h"
#include "bank/bank_loader.h"
#include "bank/catalogue.h"
#include "bank_generator.h"
#include "bench/support/bench_timing.h"
#include "cold_process.h"
#include "system/usable_cores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <simdjson.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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
    return upper_median(times);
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

std::string self_path() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Peak memory growth of loading in a child process of this benchmark, in kB.
long child_growth_kb(const QString& assets) {
    long growth_kb = -1;
    const std::string command = "\"" + self_path() + "\" --child \"" + assets.toStdString() + "\"";
    if (FILE* child = popen(command.c_str(), "r")) {
        long long n = 0;
        if (std::fscanf(child, "%ld %lld", &growth_kb, &n) != 2)
            growth_kb = -1;
        pclose(child);
    }
    return growth_kb;
}

void print_in_process(const std::string& tag, const QString& assets, std::uint64_t bytes,
                      bool with_floors) {
    QStringList files;
    for (const auto& row : quelvo::subject_catalogue())
        files << assets + QLatin1Char('/') + quelvo::preferred_file_name(row);
    const unsigned threads = std::clamp(quelvo::usable_cores(), 1u, 16u);
    constexpr int RUNS = 9;

    qsizetype records = 0;
    load_bank(assets, 0);  // warm the page cache
    const double load_ms = median_load_ms(RUNS, assets, 0, records);
    qsizetype serial_records = 0;
    const double load_serial_ms = median_load_ms(3, assets, 1, serial_records);
    const long growth_kb = child_growth_kb(assets);

    const double mb = static_cast<double>(bytes) / 1e6;
    const char* t = tag.c_str();
    std::printf("%s_bytes: %.1f MB\n", t, mb);
    std::printf("%s_records_loaded: %lld records\n", t, static_cast<long long>(records));
    std::printf("%s_load_in_process: %.1f ms\n", t, load_ms);
    std::printf("%s_load_in_process_single_thread: %.1f ms\n", t, load_serial_ms);
    std::printf("%s_load_in_process_peak_rss_growth: %.1f MB\n", t, growth_kb * 1024.0 / 1e6);
    if (!with_floors)
        return;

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
    std::printf("%s_load_threads: %u threads\n", t, threads);
    std::printf("%s_floor_read: %.1f ms\n", t, read_ms);
    std::printf("%s_floor_read_and_parse: %.1f ms\n", t, read_parse_ms);
    std::printf("%s_parse_simdjson_single_thread: %.1f ms\n", t, simdjson_serial_ms);
    std::printf("%s_parse_nlohmann_single_thread: %.1f ms\n", t, nlohmann_serial_ms);
}

struct ColdSeries {
    std::vector<double> ms;
    std::vector<double> peak_mb;
    bool failed = false;
};

// A whole-process run: the program, its arguments, and the files dropped from the page cache
// before each run (none: they stay cached).
struct ProcessCase {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> evicted;
};

// Rounds of whole-process runs, each round running every case once, so that a noisy moment of
// the machine falls on all of them alike.
std::map<std::string, ColdSeries> cold_rounds(int rounds, const std::vector<int>& cores,
                                              const std::vector<ProcessCase>& cases) {
    std::map<std::string, ColdSeries> out;
    for (const ProcessCase& c : cases)  // once each, unmeasured: page cache and binaries
        (void)quelvo::bench::run_pinned(self_path(), c.program, c.args, cores);
    for (int r = 0; r < rounds; ++r) {
        for (const ProcessCase& c : cases) {
            ColdSeries& s = out[c.name];
            if (!c.evicted.empty() && !quelvo::bench::evict_from_page_cache(c.evicted))
                s.failed = true;
            const auto result = quelvo::bench::run_pinned(self_path(), c.program, c.args, cores);
            if (result.ms < 0 || result.exit_status < 0) {
                s.failed = true;
                continue;
            }
            s.ms.push_back(result.ms);
            s.peak_mb.push_back(static_cast<double>(result.peak_kb) * 1024.0 / 1e6);
        }
    }
    return out;
}

void print_cold(const std::string& name, const ColdSeries& s) {
    if (s.failed || s.ms.empty()) {
        std::printf("%s: failed\n", name.c_str());
        return;
    }
    std::vector<double> sorted = s.ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s: %.1f ms\n", name.c_str(), upper_median(s.ms));
    std::printf("%s_min: %.1f ms\n", name.c_str(), sorted.front());
    std::printf("%s_max: %.1f ms\n", name.c_str(), sorted.back());
    std::printf("%s_peak: %.1f MB\n", name.c_str(), upper_median(s.peak_mb));
}

// `name`'s time over `floor`'s, as the ratio of their medians and as the median of the ratios
// of the runs of one round.
void print_ratio(const std::string& name, const ColdSeries& s, const ColdSeries& floor) {
    if (s.failed || floor.failed || s.ms.size() != floor.ms.size() || s.ms.empty())
        return;
    std::vector<double> paired;
    for (size_t i = 0; i < s.ms.size(); ++i)
        paired.push_back(s.ms[i] / floor.ms[i]);
    std::printf("%s: %.2f x\n", name.c_str(), upper_median(s.ms) / upper_median(floor.ms));
    std::printf("%s_paired: %.2f x\n", name.c_str(), median(paired));
}

std::vector<std::string> bank_files(const QString& assets) {
    std::vector<std::string> files;
    for (const QString& name : QDir(assets).entryList({QStringLiteral("*.json")}, QDir::Files))
        files.push_back((assets + QLatin1Char('/') + name).toStdString());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--measure")
        return quelvo::bench::measure_main(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--child")
        return child_main(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::string(argv[1]) == "--write-bank") {
        const QString assets = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/assets");
        QDir().mkpath(assets);
        const auto bytes = quelvo::bench::write_synthetic_bank(assets, std::atoi(argv[3]));
        std::printf("%llu bytes\n", static_cast<unsigned long long>(bytes));
        return bytes ? 0 : 2;
    }

    QTemporaryDir dir;
    const std::vector<int> sizes = {300, 1000};
    std::map<int, std::uint64_t> bank_bytes;
    std::map<int, QString> bases;
    for (int size : sizes) {
        const QString base = dir.path() + QStringLiteral("/bank%1").arg(size);
        QDir().mkpath(base + QStringLiteral("/assets"));
        bank_bytes[size] =
            quelvo::bench::write_synthetic_bank(base + QStringLiteral("/assets"), size);
        if (bank_bytes[size] == 0) {
            std::fprintf(stderr, "[ERROR] Unable to write the synthetic bank\n");
            return 2;
        }
        bases[size] = base;
    }
    const QString empty_base = dir.path() + QStringLiteral("/empty");
    QDir().mkpath(empty_base + QStringLiteral("/assets"));

    for (int size : sizes) {
        print_in_process("bank_" + std::to_string(size), bases[size] + QStringLiteral("/assets"),
                         bank_bytes[size], size == 1000);
    }

    // Large files: their peak memory when loaded alone and when several are found at once
    // (the loader takes them in turns rather than all together).
    for (int files : {1, 4}) {
        const QString assets = dir.path() + QStringLiteral("/large%1/assets").arg(files);
        QDir().mkpath(assets);
        constexpr int QUESTIONS = 60000;  // about 30 MB per file
        const auto bytes = quelvo::bench::write_synthetic_bank(assets, QUESTIONS, files);
        const long growth = child_growth_kb(assets);
        std::printf("bank_large_files_%d_bytes: %.1f MB\n", files,
                    static_cast<double>(bytes) / 1e6);
        std::printf("bank_large_files_%d_peak_rss_growth: %.1f MB\n", files, growth * 1024.0 / 1e6);
        QDir(dir.path() + QStringLiteral("/large%1").arg(files)).removeRecursively();
    }

    // Whole process, pinned to 2 cores.
    const std::vector<int> cores = quelvo::bench::pick_quiet_cores(2);
    if (cores.size() != 2) {
        std::printf("bank_process_cold: skipped (no pinning on this platform)\n");
        return 0;
    }
    std::printf("bank_process_cores: %s cores\n", quelvo::bench::core_list_text(cores).c_str());
    const std::string checker = QUELVO_BANK_CHECK;
    const std::string cat = "/bin/cat";
    const char* baseline = std::getenv("QUELVO_BENCH_BASELINE_CHECKER");
    std::vector<ProcessCase> cases;
    cases.push_back({"bank_process_floor", checker, {empty_base.toStdString()}, {}});
    std::map<int, std::vector<std::string>> files;
    for (int size : sizes) {
        files[size] = bank_files(bases[size] + QStringLiteral("/assets"));
        const std::string base = bases[size].toStdString();
        const std::string tag = "bank_" + std::to_string(size) + "_process";
        // In the page cache, and evicted from it before each run; `cat` of the same files is
        // the floor of each.
        cases.push_back({tag + "_cold", checker, {base}, {}});
        cases.push_back({tag + "_cat", cat, files[size], {}});
        cases.push_back({tag + "_evicted", checker, {base}, files[size]});
        cases.push_back({tag + "_evicted_cat", cat, files[size], files[size]});
        if (baseline) {
            cases.push_back({tag + "_cold_baseline", baseline, {base}, {}});
            cases.push_back({tag + "_evicted_baseline", baseline, {base}, files[size]});
        }
    }
    if (baseline)
        cases.push_back({"bank_process_floor_baseline", baseline, {empty_base.toStdString()}, {}});
    constexpr int ROUNDS = 21;
    const auto series = cold_rounds(ROUNDS, cores, cases);

    std::printf("bank_process_rounds: %d runs\n", ROUNDS);
    print_cold("bank_process_floor", series.at("bank_process_floor"));
    const double floor_peak = upper_median(series.at("bank_process_floor").peak_mb);
    for (int size : sizes) {
        const std::string tag = "bank_" + std::to_string(size) + "_process";
        // Whether eviction works here (it cannot on a RAM-backed folder such as tmpfs).
        quelvo::bench::evict_from_page_cache(files[size]);
        std::printf("%s_resident_after_eviction: %.0f %%\n", tag.c_str(),
                    100.0 * quelvo::bench::resident_share(files[size]));
        const ColdSeries& s = series.at(tag + "_cold");
        print_cold(tag + "_cold", s);
        const double growth = upper_median(s.peak_mb) - floor_peak;
        const double mb = static_cast<double>(bank_bytes[size]) / 1e6;
        std::printf("%s_cold_peak_growth: %.1f MB\n", tag.c_str(), growth);
        std::printf("%s_cold_peak_growth_ratio: %.2f x bank bytes\n", tag.c_str(), growth / mb);
        for (const std::string kind : {"_cold", "_evicted"}) {
            const std::string floor = kind == "_cold" ? "_cat" : "_evicted_cat";
            if (kind != "_cold")
                print_cold(tag + kind, series.at(tag + kind));
            print_cold(tag + floor, series.at(tag + floor));
            print_ratio(tag + kind + "_ratio_to_cat", series.at(tag + kind),
                        series.at(tag + floor));
            if (!baseline)
                continue;
            const ColdSeries& b = series.at(tag + kind + "_baseline");
            print_cold(tag + kind + "_baseline", b);
            print_ratio(tag + kind + "_baseline_ratio_to_cat", b, series.at(tag + floor));
            print_ratio(tag + kind + "_time_ratio_to_baseline", series.at(tag + kind), b);
            std::printf("%s%s_peak_ratio_to_baseline: %.3f x\n", tag.c_str(), kind.c_str(),
                        upper_median(series.at(tag + kind).peak_mb) / upper_median(b.peak_mb));
        }
    }
    if (baseline)
        print_cold("bank_process_floor_baseline", series.at("bank_process_floor_baseline"));
    return 0;
}
