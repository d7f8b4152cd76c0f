#pragma once

#include "bank/question_item.h"
#include "records/exam_result.h"

#include <QString>

#include <vector>

namespace quelvo {

// Scores one exam: an answer counts as attempted only when it is exactly "A", "B", "C" or "D";
// the score percentage is the whole part of correct x 100 / total, computed in integers so
// that 29 of 100 gives 29 (0 for an exam without questions).
ExamResult score_exam_answers(const QuestionList& questions, const std::vector<QString>& answers);

}  // namespace quelvo
