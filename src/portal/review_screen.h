#pragma once

// The review before submission: every question of the exam in a table with the chosen option,
// the other options, a "GO" button and the answer's status, the time left beside the totals,
// and the ways back to the exam or on to the final confirmation.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quelvo {

class CellTable;
class QUELVO_PRO;

class ReviewScreen : public QWidget {
    Q_OBJECT
  public:
    explicit ReviewScreen(QUELVO_PRO& portal);

    // Builds the screen from the portal's sitting; the screen already fills the portal's frame.
    void build();

    std::vector<QPointer<QPushButton>> review_row_buttons;
    std::optional<int> review_selected_row_index;  // the table's current row
    QPointer<CellTable> _review_table;
    QPointer<QLabel> review_timer_label;  // "Time left: ..." beside the review's totals

  private:
    void _add_review_go_buttons(CellTable* table);
    void _bind_review_keys(QFrame* frame);
    void _add_review_buttons(QFrame* frame, QVBoxLayout* column);
    void _move_review_selection(int delta);
    void _highlight_review_rows();

    QUELVO_PRO& portal_;
};

}  // namespace quelvo
