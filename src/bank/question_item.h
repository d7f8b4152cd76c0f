#pragma once

#include "bank/bank_text.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace quelvo {

// One normalized question. Its texts are implicitly shared, so copies of a record (the shuffled
// pools, the question sets of an exam) share the texts instead of duplicating them.
struct QuestionItem {
    BankText question;
    std::array<BankText, 4> options;        // "A", "B", "C", "D" in that order
    QString correct;                        // always one of "A".."D" after normalization
    std::optional<QString> source_subject;  // only on Simulation Exam and REAL EXAM copies
    BankText explanation;                   // why the answer is right; empty when none is given

    const BankText& option(QChar letter) const { return options[letter.unicode() - u'A']; }
    bool operator==(const QuestionItem&) const = default;
};

inline constexpr std::array<const char*, 4> OPTION_LETTERS = {"A", "B", "C", "D"};

using QuestionList = std::vector<QuestionItem>;

// Subject display name to its records, in catalogue order.
using QuestionBank = std::vector<std::pair<QString, QuestionList>>;

// The records of a subject, or nullptr when the bank does not hold the subject.
inline const QuestionList* find_subject(const QuestionBank& bank, const QString& name) {
    for (const auto& [subject, list] : bank) {
        if (subject == name)
            return &list;
    }
    return nullptr;
}

}  // namespace quelvo
