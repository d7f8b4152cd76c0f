#pragma once

#include "bank/exam_result.h"
#include "bank/question_item.h"

#include <QString>

#include <vector>

namespace quelvo {

// Scores an exam position by position: the answer at position i belongs to question i (no
// answer when the list is shorter). Only an answer that is exactly "A", "B", "C" or "D" counts
// as attempted; it is correct when it matches the question's letter (both trimmed and
// upper-cased). The score percentage is the whole part of correct x 100 / total, 0 for an exam
// without questions.
ExamResult score_exam(const QuestionList& questions, const std::vector<QString>& answers);

// The whole part of correct x 100 / total, computed exactly in integers; 0 when total is 0.
int score_percentage(long long correct, long long total);

}  // namespace quelvo
