#pragma once

// The content of the score details table and the figures that "Back to Results" passes on,
// worked out without any widget.

#include "bank/question_item.h"

#include <QString>

#include <vector>

namespace quelvo {

enum class AnswerStatus { Unanswered, Correct, Wrong };

struct DetailRow {
    QString question;             // "<n>. <text>", "—" for an empty text
    QString your_answer;          // "A".."D" or "—"
    QString correct_answer;       // "A".."D" or "—"
    QString correct_answer_text;  // the correct option's text or "—"
    QString explanation;          // why that answer is right; empty when the bank gives none
    AnswerStatus status = AnswerStatus::Unanswered;
};

struct ScoreFigures {
    int total = 0;
    int attempted = 0;
    int correct = 0;
    int wrong = 0;
    double score = 0;  // exact percentage, not truncated
};

// A letter trimmed and upper-cased when it is one of "A" to "D"; otherwise "—".
QString letter_cell(const QString& letter);

QString status_text(AnswerStatus status);

// One row per question, numbered from 1; a missing answer counts as none.
std::vector<DetailRow> detail_rows(const QuestionList& questions,
                                   const std::vector<QString>& answers);

ScoreFigures score_figures(const QuestionList& questions, const std::vector<QString>& answers);

}  // namespace quelvo
