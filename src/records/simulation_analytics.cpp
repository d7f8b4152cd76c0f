/*
 * Groups a simulation's questions by subject, counts the correct answers in each group and picks
 * out the groups that did worst. The tallies are completed first, then one pass finds the lowest
 * accuracy and another collects all subjects that share it.
 */
#include "records/simulation_analytics.h"

#include <algorithm>

namespace quelvo {

namespace {

const QString GENERAL_SUBJECTS = QStringLiteral("General Subjects");

// a has a lower accuracy than b, compared exactly as fractions. A total of 0 counts as 1.
bool lower_accuracy(const SubjectTally& a, const SubjectTally& b) {
    // Cross-multiplying avoids rounding, so ties are exact: 1 of 3 against 2 of 6 compares 1 * 6
    // with 2 * 3, and neither is lower.
    const long long a_correct = a.total > 0 ? a.correct : 1;
    const long long a_total = a.total > 0 ? a.total : 1;
    const long long b_correct = b.total > 0 ? b.correct : 1;
    const long long b_total = b.total > 0 ? b.total : 1;
    return a_correct * b_total < b_correct * a_total;
}

bool same_accuracy(const SubjectTally& a, const SubjectTally& b) {
    return !lower_accuracy(a, b) && !lower_accuracy(b, a);
}

}  // namespace

SimulationAnalytics analyze_simulation(const QuestionList& questions,
                                       const std::vector<QString>& answers) {
    SimulationAnalytics result;
    auto& tallies = result.per_subject;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const QuestionItem& question = questions[i];
        const QString subject = question.source_subject && !question.source_subject->isEmpty()
                                    ? *question.source_subject
                                    : GENERAL_SUBJECTS;
        // A linear search over a vector, not a map, keeps the subjects in first-met order.
        auto it = std::find_if(tallies.begin(), tallies.end(),
                               [&](const auto& entry) { return entry.first == subject; });
        if (it == tallies.end()) {
            tallies.emplace_back(subject, SubjectTally{});
            it = std::prev(tallies.end());
        }
        ++it->second.total;
        const QString chosen = i < answers.size() ? answers[i] : QString();
        if (!chosen.isEmpty() && chosen.trimmed().toUpper() == question.correct.trimmed().toUpper())
            ++it->second.correct;
    }
    if (tallies.empty())
        return result;

    // Points into the vector, which is valid because tallies no longer grows from here on.
    const SubjectTally* lowest = &tallies.front().second;
    for (const auto& [subject, tally] : tallies) {
        if (lower_accuracy(tally, *lowest))
            lowest = &tally;
    }
    for (const auto& [subject, tally] : tallies) {
        if (same_accuracy(tally, *lowest))
            result.weakest_subjects << subject;
    }
    return result;
}

}  // namespace quelvo
