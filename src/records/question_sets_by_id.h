#pragma once

// Questions of the bank picked by their identity: the practice sets made from what the
// progress database says about each question. Widget-free and without the database.

#include "bank/question_item.h"

#include <QSet>
#include <QString>

#include <random>
#include <vector>

namespace quelvo {

// A question's identity, 32 hexadecimal digits (the first half of a SHA-256 of its trimmed
// text and its four trimmed option texts): it survives a re-ordered file and edits to other
// questions, and a changed question counts as a new one.
QString question_identity(const QuestionItem& item);

// How many distinct questions of `subject_questions` have their identity in `ids`.
int count_to_practise(const QuestionList& subject_questions, const QSet<QString>& ids);

// The practice set of `subject`: those of its bank questions whose identity is in `ids`, each
// once, marked with `subject` as their source, in random order, at most `limit`.
QuestionList mistake_set(const QuestionList& subject_questions, const QSet<QString>& ids,
                         const QString& subject, std::mt19937_64& rng, int limit = 100);

// The bank's questions of `ids`, in the order of `ids`, each marked with the subject it was
// found in; identities not in the bank are left out.
QuestionList questions_by_ids(const QuestionBank& bank, const std::vector<QString>& ids);

}  // namespace quelvo
