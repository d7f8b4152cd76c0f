/*
 * Builds the text of the results table and serves it to Qt views. The advice functions turn
 * weakest subjects into bulleted text, and result_rows takes such text as an optional value and
 * places it among the figures. The finished rows move into ResultsModel, whose number of rows is
 * then fixed. After that only set_value changes a row, and only its value text, so the emphasis
 * stays as result_rows set it.
 */
#include "exam/results_rows.h"

#include <cmath>

namespace quelvo {

bool share_row_blinks(double score, int correct, int attempted) {
    if (std::isnan(score))
        score = 0;
    // The score is compared unrounded: 75.0 with 3 correct of 4 attempted blinks, 74.99 does not.
    return score >= FLASH_THRESHOLD && correct > 0 && attempted > 0;
}

QString advice_bullets(const QStringList& subjects) {
    QStringList items;
    for (const QString& s : subjects) {
        const QString trimmed = s.trimmed();
        if (!trimmed.isEmpty())
            items << trimmed;
    }
    // Even indexes form the left column, so only they set its width. For Law, Physics, Chemistry
    // the width is 9: Law gets six spaces of padding before the eight-space gap, and Chemistry
    // stands alone on line two. The width counts characters, so the columns line up only in a
    // fixed-width font.
    qsizetype left_width = 0;
    for (qsizetype i = 0; i < items.size(); i += 2)
        left_width = std::max(left_width, items[i].size());

    const QString bullet = QStringLiteral("• ");
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); i += 2) {
        // With an odd number of items the last has no partner and gets no padding.
        if (i + 1 < items.size()) {
            lines << bullet + items[i].leftJustified(left_width, QLatin1Char(' ')) +
                         QString(8, QLatin1Char(' ')) + bullet + items[i + 1];
        } else {
            lines << bullet + items[i];
        }
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> simulation_advice_text(const QStringList& weakest_subjects) {
    QStringList unique;
    for (const QString& s : weakest_subjects) {
        if (s.trimmed().isEmpty() || unique.contains(s))
            continue;
        unique << s;
    }
    if (unique.isEmpty())
        return std::nullopt;
    return QStringLiteral("Based on your Simulation Exam, focus more on:\n") +
           advice_bullets(unique);
}

QStringList advice_subjects(const QStringList& weakest_subjects) {
    QStringList unique;
    QStringList trimmed;
    for (const QString& s : weakest_subjects) {
        if (s.trimmed().isEmpty() || unique.contains(s))
            continue;
        // The name as given is kept for spotting repeats, while the trimmed copy is what the
        // caller gets.
        unique << s;
        trimmed << s.trimmed();
    }
    return trimmed;
}

std::optional<QString> shown_advice_text(const QStringList& weakest_subjects, bool paired) {
    const QStringList items = advice_subjects(weakest_subjects);
    if (items.isEmpty())
        return std::nullopt;
    const QString bullet = QStringLiteral("•\u00a0");
    QStringList lines;
    // Three subjects give two lines when paired and three when not.
    const qsizetype step = paired ? 2 : 1;
    for (qsizetype i = 0; i < items.size(); i += step) {
        QString line = bullet + items[i];
        // The bounds check keeps a last unpaired subject from reading past the list; its line then
        // has no tab.
        if (paired && i + 1 < items.size())
            line += QLatin1Char('\t') + bullet + items[i + 1];
        lines << line;
    }
    return QStringLiteral("Based on your Simulation Exam, focus more on:\n") +
           lines.join(QLatin1Char('\n'));
}

std::vector<ResultRow> result_rows(const ResultFigures& f, const std::optional<QString>& advice,
                                   const QString& mentor_comment, const QString& mentor_name,
                                   const QString& mentor_contact) {
    // Adds the one trailing space that ResultRow labels carry, so "Mentor:" is stored as "Mentor:
    // " and row_of must be asked for it in that form.
    const auto row = [](const char* label, const QString& value, bool emphasised = false) {
        return ResultRow{QString::fromUtf8(label) + QLatin1Char(' '), value, emphasised};
    };
    std::vector<ResultRow> rows;
    rows.push_back(row("Name of Candidate:", f.student_name));
    rows.push_back(row("Subject Attempted:", f.subject));
    rows.push_back(row("Total Questions:", QString::number(f.figures.total)));
    rows.push_back(row("Attempted:", QString::number(f.figures.attempted)));
    rows.push_back(row("Correct:", QString::number(f.figures.correct)));
    rows.push_back(row("Wrong:", QString::number(f.figures.wrong)));
    // Fixed notation with two decimals, so 66.6667 shows as 66.67.
    rows.push_back(row("Score (%):", QString::number(f.figures.score, 'f', 2)));
    // This row shifts those after it: "Share Result: " is at index 10 with advice and 9 without.
    // Find rows with row_of rather than by a fixed index.
    if (advice)
        rows.push_back(row("Simulation Advice:", *advice, true));
    rows.push_back(row("Mentor's Comment:", mentor_comment));
    rows.push_back(row("Mentor:", mentor_name));
    rows.push_back(row("Share Result:",
                       QStringLiteral("Are you happy with your progress? Share your result with "
                                      "me on WhatsApp - ") +
                           mentor_contact,
                       share_row_blinks(f.figures.score, f.figures.correct, f.figures.attempted)));
    return rows;
}

ResultsModel::ResultsModel(std::vector<ResultRow> rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)) {}

// A flat table has no children, so a valid parent gets 0.
int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    // row() indexes the vector unchecked, so the range must be tested first.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ResultRow& r = row(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == LABEL ? r.label : r.value;
    // The column is not looked at, so both cells of a row report the same emphasis.
    if (role == EMPHASISED_ROLE)
        return r.emphasised;
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // The header drops the label's trailing space, unlike the label cell.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < rowCount() ? row(section).label.trimmed() : QVariant();
    if (section == LABEL)
        return QStringLiteral("Result");
    return section == VALUE ? QStringLiteral("Value") : QVariant();
}

// Matches the whole label exactly, trailing space included, and returns the first hit.
int ResultsModel::row_of(const QString& label) const {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].label == label)
            return static_cast<int>(r);
    }
    return -1;
}

// A row of -1 from row_of is ignored, so its result can be passed straight in. An equal value
// returns early and sends no signal.
void ResultsModel::set_value(int r, const QString& value) {
    if (r < 0 || r >= rowCount() || rows_[static_cast<std::size_t>(r)].value == value)
        return;
    rows_[static_cast<std::size_t>(r)].value = value;
    emit dataChanged(index(r, VALUE), index(r, VALUE), {Qt::DisplayRole});
}

}  // namespace quelvo
