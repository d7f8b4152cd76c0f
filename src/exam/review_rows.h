#pragma once

// The content of the review before submission, worked out without any widget: one row per
// question with the selected option, the other three and whether it is answered.

#include "bank/question_item.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <vector>

namespace quelvo {

struct ReviewRow {
    QString selected;               // "B. <text>", or "Not answered"
    std::array<QString, 3> others;  // the other options in their order; "" for an empty one
    bool answered = false;
};

// One row per question; a missing answer counts as none, and an answer that names no option
// shows as "Not answered" beside all four options.
std::vector<ReviewRow> review_rows(const QuestionList& questions,
                                   const std::vector<QString>& answers);

// The review as a table: the question's number, the selected and the other options, the way
// to the question and the status, each row headed by its number. A per-row mark is a role
// (ANSWERED_ROLE, and those after it) with its column where it is shown.
class ReviewModel : public QAbstractTableModel {
  public:
    enum Column { NUMBER, SELECTED, OTHER_1, OTHER_2, OTHER_3, GO, STATUS, COLUMNS };
    enum Role {
        ANSWERED_ROLE = Qt::UserRole + 1,  // bool
    };

    explicit ReviewModel(std::vector<ReviewRow> rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const ReviewRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }

  private:
    QString text(int r, int column) const;

    std::vector<ReviewRow> rows_;
};

// The name a screen reader gives the button that opens question `number`.
QString go_to_question_name(int number);

}  // namespace quelvo
