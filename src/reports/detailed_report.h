#pragma once

// The per-question report of an exam, on landscape US-letter pages.

#include "bank/question_item.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace quelvo::reports {

struct DetailedReportData {
    QString student_name;
    QString subject;
    QuestionList questions;
    std::vector<QString> answers;  // by position; missing or empty: no answer
    QString logo_path;             // empty or missing: no logo
    QString folder;                // created when missing
    QDateTime timestamp;
};

enum class AnswerStatus { Unanswered, Correct, Incorrect };

// The five cells of one question's row.
struct DetailedRow {
    QString question;
    QString your_answer;
    QString correct;
    QString correct_text;
    AnswerStatus status = AnswerStatus::Unanswered;
    QString explanation;  // drawn under the row, across the table; empty: nothing
};

DetailedRow detailed_row(int number, const QuestionItem& item, const QString& answer);

// "— Unanswered", "✓ Correct" or "✗ Incorrect".
QString status_text(AnswerStatus status);

// Writes the report into data.folder and returns its full path; nothing on failure.
std::optional<QString> write_detailed_report(const DetailedReportData& data);

}  // namespace quelvo::reports
