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

// Tallies a Simulation Exam's answers by the questions' source subjects.
SimulationAnalytics analyze_simulation(const QuestionList& questions,
                                       const std::vector<QString>& answers);

}  // namespace quelvo
