/*
 * Marks the answers against the questions by index and gives the correct ones as a percentage of
 * all questions, answered or not.
 */
#include "portal/exam_scoring.h"

namespace quelvo {

ExamResult score_exam_answers(const QuestionList& questions, const std::vector<QString>& answers) {
    ExamResult result;
    result.total = static_cast<int>(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        if (i >= answers.size())
            continue;
        const QString& answer = answers[i];
        // Anything but one capital letter A to D, such as an empty string, counts as unanswered,
        // not as wrong.
        if (answer.size() != 1 || answer[0] < QLatin1Char('A') || answer[0] > QLatin1Char('D'))
            continue;
        ++result.attempted;
        if (answer.trimmed().toUpper() == questions[i].correct.trimmed().toUpper())
            ++result.correct;
        else
            ++result.wrong;
    }
    // No questions would mean dividing by zero; the percentage is cut, not rounded: 2 of 3 gives
    // 200 / 3 = 66.
    if (result.total > 0)
        result.score_percent =
            static_cast<int>(static_cast<long long>(result.correct) * 100 / result.total);
    return result;
}

}  // namespace quelvo
