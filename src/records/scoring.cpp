/*
 * Grades an exam in one pass over the questions and reduces the counts to a whole-number
 * percentage.
 */
#include "records/scoring.h"

namespace quelvo {

namespace {

bool is_option_letter(const QString& answer) {
    return answer.size() == 1 && answer.at(0) >= u'A' && answer.at(0) <= u'D';
}

}  // namespace

int score_percentage(long long correct, long long total) {
    if (total <= 0)
        return 0;
    // Integer arithmetic: a double quotient such as 0.29 * 100 lands just below 29 and would
    // truncate to 28.
    return static_cast<int>(correct * 100 / total);
}

ExamResult score_exam(const QuestionList& questions, const std::vector<QString>& answers) {
    ExamResult result;
    result.total = static_cast<int>(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        // Questions past the end of the answers stay in total, so they lower the score without
        // counting as wrong.
        if (i >= answers.size())
            break;
        const QString& answer = answers[i];
        if (!is_option_letter(answer))
            continue;
        // Each attempted answer is either correct or wrong, so attempted equals correct plus
        // wrong.
        ++result.attempted;
        if (answer.trimmed().toUpper() == questions[i].correct.trimmed().toUpper())
            ++result.correct;
        else
            ++result.wrong;
    }
    result.score = score_percentage(result.correct, result.total);
    return result;
}

}  // namespace quelvo
