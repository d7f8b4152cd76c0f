/*
 * Sorts a bank's subject names into professional and general lists, and narrows a list by search
 * text.
 */
#include "exam/subject_lists.h"

#include "bank/bank_loader.h"

#include <algorithm>

namespace quelvo {

SubjectLists split_subjects(const QuestionBank& bank) {
    QStringList names;
    names.reserve(static_cast<qsizetype>(bank.size()));
    for (const auto& entry : bank)
        names << entry.first;
    // QString's operator< compares code units: upper case before lower case, no locale.
    std::sort(names.begin(), names.end());
    // Sorting came first, so both lists stay in order.
    SubjectLists lists;
    for (const QString& name : names)
        (is_professional_subject(name) ? lists.professional : lists.general) << name;
    return lists;
}

QStringList filter_subjects(const QStringList& subjects, const QString& search_text) {
    // Trimming and lower-casing make " LAW " find "Family Law"; a blank search returns the whole
    // list.
    const QString pattern = search_text.trimmed().toLower();
    if (pattern.isEmpty())
        return subjects;
    QStringList matches;
    for (const QString& name : subjects) {
        if (name.toLower().contains(pattern))
            matches << name;
    }
    return matches;
}

}  // namespace quelvo
