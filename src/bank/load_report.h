#pragma once

// What loading one subject file found, for the bank checker. The loader fills one report per
// subject; the app ignores them.

#include <QString>

#include <utility>
#include <vector>

namespace quelvo {

struct ElementFinding {
    qsizetype element = 0;  // position in the file's list of questions, counted from 1
    QString question;       // the normalized question text (empty for a non-object)
};

struct SubjectLoadReport {
    enum class Outcome { loaded, not_found, unreadable };

    QString display_name;  // empty when the file was loaded on its own
    QString preferred_file_name;
    Outcome outcome = Outcome::not_found;
    QString path;               // the file read (loaded or unreadable)
    bool fuzzy = false;         // the file was found by the fuzzy pass
    QString top_level_problem;  // set when the file holds no list of questions

    qsizetype elements = 0;  // entries of the list of questions
    qsizetype taken = 0;
    std::vector<ElementFinding> unrecognized_answers;              // fell back to "A"
    std::vector<ElementFinding> non_objects;                       // skipped
    std::vector<std::pair<ElementFinding, qsizetype>> duplicates;  // with the first's position
    std::vector<std::pair<ElementFinding, QString>> empty_fields;  // "question text", "option B"

    qsizetype finding_count() const {
        return static_cast<qsizetype>(unrecognized_answers.size() + non_objects.size() +
                                      duplicates.size() + empty_fields.size()) +
               (top_level_problem.isEmpty() ? 0 : 1);
    }
};

}  // namespace quelvo
