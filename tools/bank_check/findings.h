#pragma once

// The findings section of the bank checker, built from the loader's per-subject reports.

#include "bank/load_report.h"
#include "bank/question_item.h"

#include <QStringList>

#include <vector>

namespace quelvo::bank_check {

struct Findings {
    QStringList lines;
    qsizetype count = 0;
};

Findings describe_findings(const std::vector<SubjectLoadReport>& reports);

// Per subject with questions, how many of them carry no explanation. For the authors' information
// only: a question without one is not a finding.
QStringList describe_explanations(const QuestionBank& bank);

// True when every subject was loaded from the file of its own preferred name.
bool all_subjects_from_own_files(const std::vector<SubjectLoadReport>& reports);

}  // namespace quelvo::bank_check
