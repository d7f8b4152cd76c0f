/*
 * Marks each answer against its question for the score details table and works out the exam's
 * totals. Answers and correct letters are trimmed and upper-cased before they are compared, both
 * in detail_rows and in score_figures. The two treat an unrecognised answer differently:
 * detail_rows gives it the status Unanswered, while score_figures counts any non-empty answer as
 * attempted. ScoreDetailsModel then serves the finished rows without changing them.
 */
#include "exam/score_details_rows.h"
#include "exam/bank_text.h"
#include "exam/review_rows.h"

namespace quelvo {

namespace {

const QString DASH = QStringLiteral("—");

// Expects text that has been through normalized(): a lower-case "b" or a padded "B " fails here.
bool is_letter(const QString& s) {
    return s.size() == 1 && s[0] >= QLatin1Char('A') && s[0] <= QLatin1Char('D');
}

QString normalized(const QString& s) {
    return s.trimmed().toUpper();
}

}  // namespace

QString letter_cell(const QString& letter) {
    const QString n = normalized(letter);
    return is_letter(n) ? n : DASH;
}

QString status_text(AnswerStatus status) {
    switch (status) {
        case AnswerStatus::Correct:
            return QStringLiteral("Correct");
        case AnswerStatus::Wrong:
            return QStringLiteral("Wrong");
        case AnswerStatus::Unanswered:
            break;
    }
    // Unanswered leaves the switch to reach this line, as would a value outside the enum. With no
    // default case, a compiler can warn when a new status is not handled.
    return QStringLiteral("Unanswered");
}

std::vector<DetailRow> detail_rows(const QuestionList& questions,
                                   const std::vector<QString>& answers) {
    std::vector<DetailRow> rows;
    rows.reserve(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const QuestionItem& q = questions[i];
        // A list of answers shorter than the questions reads as empty from there on.
        const QString answer = i < answers.size() ? normalized(answers[i]) : QString();
        const QString correct = normalized(q.correct);
        DetailRow row;
        row.question = QString::number(i + 1) + QStringLiteral(". ") +
                       (q.question.isEmpty() ? DASH : shown_bank_text(q.question));
        row.your_answer = is_letter(answer) ? answer : DASH;
        row.correct_answer = is_letter(correct) ? correct : DASH;
        // The letter test must come first, because correct[0] needs a non-empty string.
        const QString text = is_letter(correct) ? q.option(correct[0]).text() : QString();
        row.correct_answer_text = text.isEmpty() ? DASH : shown_bank_text(text);
        row.explanation = shown_bank_text(q.explanation.trimmed());
        // An answer such as "X" stops here as Unanswered and is never compared. A valid answer to
        // a question with no valid correct letter ends up Wrong.
        if (!is_letter(answer))
            row.status = AnswerStatus::Unanswered;
        else if (answer == correct)
            row.status = AnswerStatus::Correct;
        else
            row.status = AnswerStatus::Wrong;
        // The flagged field is still false here, since this function receives no flags.
        rows.push_back(std::move(row));
    }
    return rows;
}

ExamResult score_figures(const QuestionList& questions, const std::vector<QString>& answers) {
    ExamResult f;
    f.total = static_cast<int>(questions.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (answers[i].isEmpty())
            continue;
        ++f.attempted;
        // The index test guards the read of questions. Normalizing both sides lets " b" match "B".
        if (i < questions.size() && normalized(answers[i]) == normalized(questions[i].correct))
            ++f.correct;
    }
    // Derived rather than counted, so correct and wrong add up to attempted.
    f.wrong = f.attempted - f.correct;
    // Divides by all questions, so unanswered ones lower the score: 2 correct of 3 gives 66.67
    // after rounding. The cast avoids integer division, and an exam without questions scores 0.
    f.score = f.total > 0 ? static_cast<double>(f.correct) / f.total * 100.0 : 0.0;
    return f;
}

ScoreDetailsModel::ScoreDetailsModel(std::vector<DetailRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {}

int ScoreDetailsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ScoreDetailsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

QString ScoreDetailsModel::text(const DetailRow& row, int column) const {
    switch (column) {
        case QUESTION:
            return row.question;
        case YOUR_ANSWER:
            return row.your_answer;
        case CORRECT_ANSWER:
            return row.correct_answer;
        case CORRECT_ANSWER_TEXT:
            // ITALIC_FROM_ROLE in data() depends on this layout of answer text, one newline, then
            // explanation; change them together.
            return row.explanation.isEmpty() ? row.correct_answer_text
                                             : row.correct_answer_text + u'\n' + row.explanation;
        case STATUS:
            return status_text(row.status) + (row.flagged ? FLAGGED_MARK : QString());
        default:
            return {};
    }
}

QVariant ScoreDetailsModel::data(const QModelIndex& index, int role) const {
    // The column needs no test here, because text() returns an empty string for one it does not
    // know.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DetailRow& r = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return text(r, index.column());
        case STATUS_ROLE:
            return static_cast<int>(r.status);
        case ITALIC_FROM_ROLE:
            // The added 1 skips the newline: with the answer text "Paris", size 5, the explanation
            // starts at 6.
            return index.column() == CORRECT_ANSWER_TEXT && !r.explanation.isEmpty()
                       ? static_cast<int>(r.correct_answer_text.size()) + 1
                       : -1;
        default:
            return {};
    }
}

QVariant ScoreDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    // These must stay in the order of Column, which indexes them.
    static const char* const headers[COLUMNS] = {"Question", "Your Answer", "Correct Answer",
                                                 "Correct Answer Text", "Status"};
    return section >= 0 && section < COLUMNS ? QString::fromUtf8(headers[section]) : QVariant();
}

}  // namespace quelvo
