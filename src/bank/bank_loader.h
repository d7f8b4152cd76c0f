#pragma once

#include "bank/load_report.h"
#include "bank/question_item.h"
#include "console/line_sink.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <random>

namespace quelvo {

// Receives what loading found in each subject file (the bank checker reads it).
using ReportObserver = std::function<void(const SubjectLoadReport&)>;

// Locates, reads, normalizes and de-duplicates the subject files of the catalogue.
class BankLoader {
  public:
    // `candidate_folders` is asked afresh for every lookup (nothing is cached).
    BankLoader(std::function<QStringList()> candidate_folders, LineSink sink);

    QuestionBank load_full_question_bank();
    QuestionList load_questions_by_filename(const QString& preferred_file_name);
    std::optional<QString> _find_json_file(const QString& preferred_file_name) const;

    // Called once per subject, in catalogue order, after the subject's console lines.
    void set_report_observer(ReportObserver observer) { observer_ = std::move(observer); }

    // Subjects are read on up to this many threads (1: all on the calling thread); the console
    // lines come out in catalogue order either way.
    void set_thread_count(unsigned count) { thread_count_ = count; }

  private:
    std::function<QStringList()> candidate_folders_;
    LineSink sink_;
    ReportObserver observer_;
    unsigned thread_count_ = 0;  // 0: one per core this process may use, at most 16
};

// Prints the audit block of a loaded bank.
void audit_loaded_subjects(const QuestionBank& bank, const LineSink& sink);

// Per subject, in catalogue order, a uniformly shuffled copy of its records.
std::map<QString, QuestionList> make_shuffled_pools(const QuestionBank& bank, std::mt19937_64& rng);

// A subject is Professional when its display name, trimmed and lower-cased, ends with
// "profession".
bool is_professional_subject(const QString& display_name);

}  // namespace quelvo
