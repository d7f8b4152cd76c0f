#pragma once

// The content of the score details table and the figures that "Back to Results" passes on,
// worked out without any widget.

#include "bank/exam_result.h"
#include "bank/question_item.h"

#include <QAbstractTableModel>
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
    bool flagged = false;  // flagged for review during the exam
};

// A letter trimmed and upper-cased when it is one of "A" to "D"; otherwise "—".
QString letter_cell(const QString& letter);

QString status_text(AnswerStatus status);

// One row per question, numbered from 1; a missing answer counts as none.
std::vector<DetailRow> detail_rows(const QuestionList& questions,
                                   const std::vector<QString>& answers);

// The figures "Back to Results" shows: every answer that is not empty counts as attempted, and
// the score is the exact percentage, not truncated.
ExamResult score_figures(const QuestionList& questions, const std::vector<QString>& answers);

// The score details as a table: one row per question, headed by its number; the answer-text
// column shows the explanation on a line of its own under the correct answer's text.
class ScoreDetailsModel : public QAbstractTableModel {
  public:
    enum Column { QUESTION, YOUR_ANSWER, CORRECT_ANSWER, CORRECT_ANSWER_TEXT, STATUS, COLUMNS };
    enum Role {
        STATUS_ROLE = Qt::UserRole + 1,  // the row's AnswerStatus, as an int
        ITALIC_FROM_ROLE,                // where the explanation starts in the cell's text, or -1
    };

    explicit ScoreDetailsModel(std::vector<DetailRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const DetailRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }

  private:
    QString text(const DetailRow& row, int column) const;

    std::vector<DetailRow> rows_;
};

}  // namespace quelvo
