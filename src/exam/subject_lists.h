#pragma once

#include "bank/question_item.h"

#include <QStringList>

namespace quelvo {

// The bank's subject names sorted by character code, split into General and Professional.
struct SubjectLists {
    QStringList general;
    QStringList professional;
};
SubjectLists split_subjects(const QuestionBank& bank);

// The subjects, in their order, whose lower-cased name contains the search text trimmed and
// lower-cased; every subject when that pattern is empty.
QStringList filter_subjects(const QStringList& subjects, const QString& search_text);

}  // namespace quelvo
