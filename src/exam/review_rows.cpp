/*
 * Prepares the review table shown before submission. review_rows pairs each question with the
 * answer at the same index and writes out the selected option and the others as cell text.
 * ReviewModel takes those rows and does not change them; data() checks the index, then text()
 * picks the cell. Question numbers are row indexes plus one.
 */
#include "exam/review_rows.h"

#include "exam/bank_text.h"

namespace quelvo {

namespace {

// The letter must be 0 to 3, as neither lookup is checked. Both arguments go into one arg() call,
// so a "%1" inside an option's text is left alone.
QString option_cell(const QuestionItem& item, int letter) {
    return QStringLiteral("%1. %2").arg(
        QLatin1String(OPTION_LETTERS[static_cast<std::size_t>(letter)]),
        shown_bank_text(item.options[static_cast<std::size_t>(letter)]));
}

// The option a recorded answer names (0 for "A" to 3 for "D"), or -1.
int letter_of(const QString& answer) {
    // The size test comes first so that answer[0] exists. Only an exact capital counts: "C" gives
    // 2, while "c" gives -1.
    if (answer.size() == 1 && answer[0] >= QLatin1Char('A') && answer[0] <= QLatin1Char('D'))
        return answer[0].unicode() - u'A';
    return -1;
}

}  // namespace

std::vector<ReviewRow> review_rows(const QuestionList& questions,
                                   const std::vector<QString>& answers) {
    std::vector<ReviewRow> rows;
    rows.reserve(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const QuestionItem& item = questions[i];
        const QString answer = i < answers.size() ? answers[i] : QString();
        const int selected = letter_of(answer);
        ReviewRow row;
        // Depends only on the answer being non-empty, not on whether it names an option.
        row.answered = !answer.isEmpty();
        row.selected = selected >= 0 ? option_cell(item, selected) : QStringLiteral("Not answered");
        std::size_t other = 0;
        // With "B" selected the slots take A, C and D. The bound on other keeps writes inside the
        // three slots when nothing is skipped.
        for (int l = 0; l < 4 && other < row.others.size(); ++l) {
            if (l == selected)
                continue;
            // An empty option still uses up its slot, so the options after it keep their columns.
            row.others[other++] = item.options[static_cast<std::size_t>(l)].isEmpty()
                                      ? QString()
                                      : option_cell(item, l);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString go_to_question_name(int number) {
    return QStringLiteral("Go to question %1").arg(number);
}

ReviewModel::ReviewModel(std::vector<ReviewRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {}

int ReviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

// Expects a valid row, which data() has checked; an unknown column gives an empty string.
QString ReviewModel::text(int r, int column) const {
    const ReviewRow& row = this->row(r);
    switch (column) {
        case NUMBER:
            return QString::number(r + 1);
        case SELECTED:
            return row.selected;
        case OTHER_1:
        case OTHER_2:
        case OTHER_3:
            // Relies on the three OTHER columns being consecutive: OTHER_3 minus OTHER_1 is 2, the
            // last slot.
            return row.others[static_cast<std::size_t>(column - OTHER_1)];
        case GO:
            return QStringLiteral("GO");
        case STATUS:
            return row.answered ? QStringLiteral("Answered") : QStringLiteral("Unanswered");
        default:
            return {};
    }
}

QVariant ReviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= COLUMNS)
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::AccessibleTextRole:
            // Every cell in this column reads "GO", so a screen reader gets the question number
            // instead: row 2 gives "Go to question 3".
            return index.column() == GO ? go_to_question_name(index.row() + 1)
                                        : text(index.row(), index.column());
        case ANSWERED_ROLE:
            return row(index.row()).answered;
        default:
            return {};
    }
}

QVariant ReviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rowCount() ? QVariant(section + 1) : QVariant();
    // The order must follow Column. The array is sized by COLUMNS, so a new column without a
    // header here still compiles.
    static const char* const headers[COLUMNS] = {
        "Q No.",          "Selected Option", "Other Option 1", "Other Option 2",
        "Other Option 3", "Go to Question",  "Status"};
    return section >= 0 && section < COLUMNS ? QString::fromUtf8(headers[section]) : QVariant();
}

}  // namespace quelvo
