#include "bank/bank_loader.h"

#include "bank/catalogue.h"
#include "bank/file_lookup.h"
#include "bank/subject_loading.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace quelvo {
namespace {

// The cores this process may run on (a process pinned to two cores gets two).
unsigned usable_cores() {
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return static_cast<unsigned>(std::max(1, QThread::idealThreadCount()));
}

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
    auto work = [&] {
        BankFileReader reader;
        TextBlockWriter texts;
        for (size_t i = next++; i < catalogue.size(); i = next++) {
            loads[i] =
                load_subject(folders[i], preferred_file_name(catalogue[i]), reader, texts, &budget);
        }
    };
    unsigned threads = thread_count_;
    if (threads == 0)
        threads = std::min(usable_cores(), 16u);
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t)
            pool.emplace_back(work);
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
