#pragma once

// The content of the results screen's table, worked out without any widget: the rows in
// order, which of them blink, and the simulation advice text.

#include "bank/exam_result.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quelvo {

// A score at or above this blinks the "Share Result:" row (with correct and attempted > 0).
inline constexpr double FLASH_THRESHOLD = 75;

struct ResultRow {
    QString label;            // the left cell, ending in one space
    QString value;            // the right cell
    bool emphasised = false;  // both cells bold and blinking
};

// Who sat which exam, and its figures.
struct ResultFigures {
    QString student_name;
    QString subject;
    ExamResult figures;
};

// True when the "Share Result:" row blinks. A score that is not a number counts as 0.
bool share_row_blinks(double score, int correct, int attempted);

// The bullet lines of the advice: subjects trimmed, empty ones dropped, paired two to a line
// with the left column padded to its longest subject and eight spaces before the second bullet.
QString advice_bullets(const QStringList& subjects);

// The advice for these weakest subjects (empty names and repeats dropped, first occurrence
// kept), or nothing when none remain.
std::optional<QString> simulation_advice_text(const QStringList& weakest_subjects);

// The subjects the advice names: empty names and repeats dropped (first occurrence kept),
// each trimmed.
QStringList advice_subjects(const QStringList& weakest_subjects);

// The advice as the screen lays it out: the same sentence and bullets, a no-break space after
// each bullet (so a bullet never ends a line alone) and, two to a line, a tab before the
// second bullet (the screen sets the second column at a tab stop); with `paired` false, one
// bullet a line. Nothing when no subject remains.
std::optional<QString> shown_advice_text(const QStringList& weakest_subjects, bool paired);

// The table's rows, top to bottom. The advice row is there only when `advice` is set.
std::vector<ResultRow> result_rows(const ResultFigures& figures,
                                   const std::optional<QString>& advice,
                                   const QString& mentor_comment, const QString& mentor_name,
                                   const QString& mentor_contact);

// The results as a table of two columns, the labels and their values, each row headed by its
// label (what a screen reader says beside a value).
class ResultsModel : public QAbstractTableModel {
  public:
    enum Column { LABEL, VALUE, COLUMNS };
    enum Role {
        EMPHASISED_ROLE = Qt::UserRole + 1,  // the row is bold and blinks
    };

    explicit ResultsModel(std::vector<ResultRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const ResultRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
    // The row with this label ("Score (%): "), or -1.
    int row_of(const QString& label) const;
    void set_value(int r, const QString& value);

  private:
    std::vector<ResultRow> rows_;
};

}  // namespace quelvo
