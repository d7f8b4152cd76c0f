#pragma once

#include "bank/question_item.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace quelvo {

struct SubjectTally {
    int total = 0;
    int correct = 0;
    bool operator==(const SubjectTally&) const = default;
};

// Per source subject of a Simulation Exam, in the order the subjects were first met, and the
// subjects with the lowest accuracy.
struct SimulationAnalytics {
    std::vector<std::pair<QString, SubjectTally>> per_subject;
    QStringList weakest_subjects;
    bool operator==(const SimulationAnalytics&) const = default;
};

// Tallies a Simulation Exam's answers by the questions' source subjects ("General Subjects"
// when a question has none), in the order the subjects are first met. A question is correct
// when its answer is not empty and, trimmed and upper-cased, equals its letter. Every subject
// with the lowest accuracy is listed as weakest, ties included, in tally order. Deciding that
// an exam has no analytics at all (not a Simulation Exam, no questions or answers) is the
// caller's business.
SimulationAnalytics analyze_simulation(const QuestionList& questions,
                                       const std::vector<QString>& answers);

}  // namespace quelvo
