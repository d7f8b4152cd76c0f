#pragma once

// The score details screen: every question of the exam just submitted with the student's
// answer, the correct one and its text and a coloured status, in a table that scrolls both
// ways; the detailed PDF report and the way back to the results.

#include "exam/score_details_rows.h"

#include <QWidget>

class QVBoxLayout;

namespace quelvo {

class CellDelegate;
class CellTable;
class QUELVO_PRO;

class ScoreDetailsScreen : public QWidget {
    Q_OBJECT
  public:
    ScoreDetailsScreen(QUELVO_PRO* portal, const QuestionList& questions,
                       const std::vector<QString>& answers);

    CellTable* table() const { return table_; }

  private:
    QVBoxLayout* build_title();
    void build_table(QVBoxLayout* column, const QuestionList& questions,
                     const std::vector<QString>& answers);
    void share_width_as_shown();
    void add_buttons(QVBoxLayout* column, const ExamResult& figures);

    QUELVO_PRO* portal_;
    CellTable* table_ = nullptr;
    CellDelegate* cells_ = nullptr;
};

}  // namespace quelvo
