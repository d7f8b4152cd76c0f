#pragma once

// The results screen: the title naming the student, the table of the figures, the advice and
// the mentor's lines, and the buttons that lead on (score details, summary PDF, restart,
// exit). It shows what it is given and records nothing.

#include "exam/results_rows.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace quelvo {

class CellDelegate;
class CellTable;
class QUELVO_PRO;
class ShownResults;

class ResultsScreen : public QWidget {
    Q_OBJECT
  public:
    ResultsScreen(QUELVO_PRO* portal, const ResultFigures& figures);

    CellTable* table() const { return table_; }
    QScrollArea* canvas() const { return canvas_; }
    // The blink animations, one per cell of an emphasised row; each ends with the screen.
    const std::vector<QPointer<QTimer>>& blink_states() const { return blinks_; }
    // Cancels every pending tick (the screen is replaced).
    void stop_blinks();

  private:
    void read_rows(const ResultFigures& figures);
    QVBoxLayout* build_title();
    void build_table(QVBoxLayout* column);
    void follow_sizes();
    void start_blinks();
    void lay_out_advice(int wrap);
    void lay_out_values();
    void bind_scroll_keys();
    void add_save_status(QVBoxLayout* column);
    void add_buttons(QVBoxLayout* column, const ResultFigures& figures);
    void focus_title();

    QUELVO_PRO* portal_;
    std::vector<ResultRow> rows_;
    QStringList advice_subjects_;  // the subjects the Simulation Advice names
    ShownResults* model_ = nullptr;
    CellDelegate* cells_ = nullptr;
    CellTable* table_ = nullptr;
    QScrollArea* canvas_ = nullptr;
    std::vector<QPointer<QTimer>> blinks_;
};

}  // namespace quelvo
