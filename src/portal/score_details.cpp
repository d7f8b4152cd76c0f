#include "portal/score_details.h"

#include "exam/score_details_rows.h"
#include "portal/saved_report.h"
#include "portal/student_portal.h"
#include "portal/theme.h"
#include "widgets/cell_table.h"
#include "widgets/elided_label.h"
#include "widgets/event_hook.h"
#include "widgets/flat_button.h"
#include "widgets/flat_scroll_bars.h"
#include "widgets/scroll_control.h"
#include "widgets/widget_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <QVBoxLayout>
#include <memory>

#include <array>

namespace quelvo {

namespace {

const QMargins CELL_PADDING(6, 4, 6, 4);
constexpr int FOCUS_AGAIN_MS = 50;
constexpr int MIN_WRAP = 220;

struct Column {
    int minimum_width;
    int weight;
};
constexpr std::array<Column, ScoreDetailsModel::COLUMNS> COLUMNS = {
    {{520, 4}, {120, 1}, {140, 1}, {520, 3}, {160, 1}}};
constexpr int QUESTION_COLUMN = ScoreDetailsModel::QUESTION;
constexpr int ANSWER_TEXT_COLUMN = ScoreDetailsModel::CORRECT_ANSWER_TEXT;

// Each row in the colours of its result: a light background by status, and a status text
// that keeps a contrast of at least 4.5:1 with it (as does the table's dark green text).
struct StatusColours {
    QColor background;
    QColor text;
};

StatusColours status_colours(AnswerStatus status) {
    switch (status) {
        case AnswerStatus::Correct:
            return {QColor(0xe8, 0xf5, 0xe9), QColor(0x1b, 0x5e, 0x20)};  // 7.0:1
        case AnswerStatus::Wrong:
            return {QColor(0xff, 0xeb, 0xee), QColor(0xb7, 0x1c, 0x1c)};  // 5.8:1
        case AnswerStatus::Unanswered:
            break;
    }
    return {QColor(0xff, 0xf8, 0xe1), QColor(0x7a, 0x4f, 0x01)};  // 6.7:1
}

// The rows in the colours of their status.
class ColouredDetails : public ScoreDetailsModel {
  public:
    using ScoreDetailsModel::ScoreDetailsModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
            const StatusColours colours = status_colours(row(index.row()).status);
            if (role == Qt::BackgroundRole)
                return colours.background;
            return index.column() == STATUS ? colours.text : TABLE_TEXT;
        }
        return ScoreDetailsModel::data(index, role);
    }
};

QPushButton* details_button(const QString& text, const char* background, QWidget* parent) {
    return action_button(text, QColor(QLatin1String(background)), BASE_FONT(), 16, 6, parent);
}

// The short columns as wide as their widest cell (and at least half their least width); the
// two long-text ones share what they leave of `width` (the viewport's) by their weights, never
// below their wrap's least width: every column stays in view. The long texts wrap 18 px inside
// their columns; then every row takes the height of its tallest cell.
void share_width(CellTable* table, CellDelegate* cells, int width, bool first) {
    int short_columns = 0;
    int weights = 0;
    for (int c = 0; c < static_cast<int>(COLUMNS.size()); ++c) {
        if (c == QUESTION_COLUMN || c == ANSWER_TEXT_COLUMN) {
            weights += COLUMNS[c].weight;
            continue;
        }
        table->fit_column(c);
        const int widest = std::max(COLUMNS[c].minimum_width / 2, table->columnWidth(c));
        table->setColumnWidth(c, widest);
        short_columns += widest;
    }
    const int left = std::max(0, width - short_columns);
    for (const int c : {QUESTION_COLUMN, ANSWER_TEXT_COLUMN}) {
        const int shared = std::clamp(left * COLUMNS[c].weight / weights, MIN_WRAP + 18,
                                      COLUMNS[c].minimum_width + 400);
        table->setColumnWidth(c, shared);
        cells->set_wrap(c, std::max(MIN_WRAP, shared - 18));
    }
    // A new table shows its first rows at once and measures the others just after.
    if (first)
        table->fit_rows_in_view_first();
    else
        table->fit_rows();
}

// The table: its header in the header green, the long texts wrapping at their columns' widths.
CellTable* build_details_table(QWidget* screen, ScoreDetailsModel* model, CellDelegate*& cells) {
    CellTable* table = new_screen_table(screen, QStringLiteral("score_details_table"),
                                        QStringLiteral("Detailed Results"));
    table->setSelectionMode(QAbstractItemView::NoSelection);

    CellLook look;
    look.padding = CELL_PADDING;
    look.text = TABLE_TEXT;
    look.italic_from_role = ScoreDetailsModel::ITALIC_FROM_ROLE;
    std::vector<CellColumn> columns(COLUMNS.size());
    columns[QUESTION_COLUMN].break_words = true;
    columns[ANSWER_TEXT_COLUMN].break_words = true;
    cells = new CellDelegate(look, columns, table);
    CellLook header_look = look;
    header_look.background = TABLE_HEADER_BG;
    auto* header =
        new CellHeader(Qt::Horizontal, header_look, std::vector<CellColumn>(COLUMNS.size()), table);
    header->setFont(BASE_FONT_BOLD());
    fill_background(header, TABLE_SCREEN_BG);
    table->setHorizontalHeader(header);
    table->setItemDelegate(cells);
    table->setModel(model);
    model->setParent(table);
    return table;
}

}  // namespace

ScoreDetailsScreen::ScoreDetailsScreen(QUELVO_PRO* portal, const QuestionList& questions,
                                       const std::vector<QString>& answers)
    : QWidget(portal), portal_(portal) {
    setObjectName(QStringLiteral("score_details_screen"));
    fill_background(this, TABLE_SCREEN_BG);
    portal->_place_screen(this);  // in the frame first: its parts are laid out as they come
    QVBoxLayout* column = build_title();
    build_table(column, questions, answers);
    add_buttons(column, score_figures(questions, answers));
}

QVBoxLayout* ScoreDetailsScreen::build_title() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    // One line: a long name is cut with "…", whole in the tooltip and the accessible name.
    auto* title =
        new ElidedLabel(QStringLiteral("Detailed Results for ") + portal_->student_name, this);
    title->setObjectName(QStringLiteral("score_details_title"));
    title->setFont(BASE_FONT_BOLD());
    QPalette title_palette = title->palette();
    title_palette.setColor(QPalette::WindowText, TABLE_TEXT);
    title->setPalette(title_palette);
    column->addWidget(title);
    column->addSpacing(10);
    return column;
}

// The table of the questions, taking the keyboard focus at once and again a little later, and
// the wheel anywhere in the application while it is shown.
void ScoreDetailsScreen::build_table(QVBoxLayout* column, const QuestionList& questions,
                                     const std::vector<QString>& answers) {
    std::vector<DetailRow> rows = detail_rows(questions, answers);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].flagged = portal_->sitting().is_flagged(static_cast<int>(i));
    auto* model = new ColouredDetails(std::move(rows));
    table_ = build_details_table(this, model, cells_);
    column->addWidget(table_, 1);
    share_width_as_shown();
    new ApplicationWheelScroll(table_);
    table_->setFocus();
    QTimer::singleShot(FOCUS_AGAIN_MS, table_, [table = table_] { table->setFocus(); });
}

// The columns share the viewport's width whenever it changes, before the table is painted
// (not at the provisional sizes it has before it is shown and laid out).
void ScoreDetailsScreen::share_width_as_shown() {
    const auto share = [table = QPointer<CellTable>(table_), cells = QPointer<CellDelegate>(cells_),
                        last_width = std::make_shared<int>(-1)] {
        if (!table || !cells || !table->isVisible() || table->viewport()->height() <= 0 ||
            table->viewport()->width() == *last_width)
            return;
        const bool first = *last_width < 0;
        *last_width = table->viewport()->width();
        share_width(table, cells, *last_width, first);
    };
    on_resize(table_->viewport(), table_, share);
    new EventHook(table_->viewport(), table_, QEvent::Show, share);
}

// "Save Detailed Results as PDF" and "Back to Results", centred under the table; the way back
// shows the figures worked out here.
void ScoreDetailsScreen::add_buttons(QVBoxLayout* column, const ExamResult& figures) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* save = details_button(QStringLiteral("Save Detailed Results as PDF"), "#1565c0", this);
    auto* back = details_button(QStringLiteral("Back to Results"), "#00796b", this);
    buttons->addWidget(save);
    buttons->addWidget(back);
    buttons->addStretch(1);
    column->addSpacing(12);
    column->addLayout(buttons);
    auto* saved = new SavedReportLine(portal_, this);
    column->addSpacing(6);
    column->addWidget(saved);
    column->addSpacing(6);

    QUELVO_PRO* p = portal_;
    connect(save, &QPushButton::clicked, saved,
            [p, saved] { saved->show_outcome(p->export_detailed_results_to_pdf()); });
    connect(back, &QPushButton::clicked, p, [p, figures] { p->show_results(figures); });
}

void QUELVO_PRO::show_score_details() {
    _bind_close_to_default();
    clear_widgets();
    new ScoreDetailsScreen(this, sitting_.exam_questions(), sitting_.exam_answers());
}

void QUELVO_PRO::restart_exam() {
    _bind_close_to_default();
    _journal_abandon();
    sitting_.clear_answers();
    show_subject_selection();
}

}  // namespace quelvo
