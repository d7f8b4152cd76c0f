#include "bank/bank_loader.h"

#include "bank/catalogue.h"
#include "bank/file_lookup.h"
#include "bank/read_ahead.h"
#include "bank/subject_loading.h"
#include "system/usable_cores.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace quelvo {
namespace {

#ifdef Q_OS_LINUX
// Moves the calling thread to the `index`-th core of `allowed` (counted round), and lets it go
// on to any of them from there. Linux may start a new thread on the core of one that already
// works and leave both there while another core idles: in a process pinned to 2 cores, 2 loads
// in 10 ran both loading threads on one core for most of the load.
void start_on_own_core(const cpu_set_t& allowed, unsigned index) {
    const int count = CPU_COUNT(&allowed);
    if (count < 2)
        return;
    int wanted = static_cast<int>(index % static_cast<unsigned>(count));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed) || wanted-- > 0)
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            sched_setaffinity(0, sizeof allowed, &allowed);
        return;
    }
}
#endif

}  // namespace

BankLoader::BankLoader(std::function<QStringList()> candidate_folders, LineSink sink)
    : candidate_folders_(std::move(candidate_folders)), sink_(std::move(sink)) {}

QuestionBank BankLoader::load_full_question_bank() {
    const auto& catalogue = subject_catalogue();
    // The folder list is asked for once per subject, here on the calling thread, so that the
    // callback never runs concurrently.
    std::vector<QStringList> folders;
    folders.reserve(catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i)
        folders.push_back(candidate_folders_());

    std::vector<SubjectLoad> loads(catalogue.size());
    std::atomic<size_t> next{0};
    // Files of an ordinary bank are far below the budget and load side by side; large ones
    // take turns, so that the peak memory stays that of one large file.
    LoadBudget budget(MAX_BANK_FILE_BYTES);
    unsigned threads = thread_count_;
    if (threads == 0)
        threads = std::min(usable_cores(), 16u);
    threads = std::max(threads, 1u);
    // Each thread reads with buffers of its own, kept from file to file. They are freed here
    // once every thread is done, so that no thread gives memory back while the others load.
    struct Buffers {
        BankFileReader reader;
        TextBlockWriter texts;
    };
    std::vector<Buffers> buffers(threads);
    // The files under their own names are hinted to the system in the order they are taken,
    // ahead of the loading threads: on a cold start the disk then reads while they parse. Only
    // the first folder that has the name counts, as in the lookup: a copy in a later folder is
    // never read.
    std::jthread hints([&] {
        for (size_t i = 0; i < catalogue.size(); ++i) {
            const QString name = preferred_file_name(catalogue[i]);
            for (const QString& folder : folders[i]) {
                const QString path = folder + QLatin1Char('/') + name;
                if (QFileInfo::exists(path)) {
                    read_ahead(path);
                    break;
                }
            }
        }
    });
    auto work = [&](Buffers& own) {
        for (size_t i = next++; i < catalogue.size(); i = next++) {
            loads[i] = load_subject(folders[i], preferred_file_name(catalogue[i]), own.reader,
                                    own.texts, &budget);
        }
    };
    if (threads == 1) {
        work(buffers[0]);
    } else {
        std::vector<std::jthread> pool;
#ifdef Q_OS_LINUX
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const bool known = sched_getaffinity(0, sizeof allowed, &allowed) == 0;
#endif
        for (unsigned t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
#ifdef Q_OS_LINUX
                if (known)
                    start_on_own_core(allowed, t);
#endif
                work(buffers[t]);
            });
        }
    }

    QuestionBank bank;
    bank.reserve(catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i) {
        for (const QString& line : loads[i].lines)
            sink_(line);
        loads[i].report.display_name = display_name(catalogue[i]);
        if (observer_)
            observer_(loads[i].report);
        bank.emplace_back(display_name(catalogue[i]), std::move(loads[i].questions));
    }
    return bank;
}

QuestionList BankLoader::load_questions_by_filename(const QString& preferred_file_name) {
    BankFileReader reader;
    TextBlockWriter texts;
    SubjectLoad load = load_subject(candidate_folders_(), preferred_file_name, reader, texts);
    for (const QString& line : load.lines)
        sink_(line);
    if (observer_)
        observer_(load.report);
    return std::move(load.questions);
}

std::optional<QString> BankLoader::_find_json_file(const QString& preferred_file_name) const {
    if (auto found = locate_json_file(candidate_folders_(), preferred_file_name))
        return found->path;
    return std::nullopt;
}

}  // namespace quelvo
