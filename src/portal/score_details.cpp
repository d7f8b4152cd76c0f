#include "exam/score_details_rows.h"
#include "portal/long_text.h"
#include "portal/saved_report.h"
#include "portal/student_portal.h"
#include "portal/theme.h"
#include "widgets/event_hook.h"
#include "widgets/flat_scroll_bars.h"
#include "widgets/scroll_control.h"
#include "widgets/table_cell.h"
#include "widgets/widget_colours.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace quelvo {

namespace {

const QMargins CELL_PADDING(6, 4, 6, 4);
constexpr int WRAP_DELAY_MS = 40;
constexpr int FOCUS_AGAIN_MS = 50;
constexpr int MIN_WRAP = 220;
constexpr int UNMEASURED_WRAP = 520;

struct Column {
    const char* header;
    int minimum_width;
    int weight;
};
constexpr std::array<Column, 5> COLUMNS = {{{"Question", 520, 4},
                                            {"Your Answer", 120, 1},
                                            {"Correct Answer", 140, 1},
                                            {"Correct Answer Text", 520, 3},
                                            {"Status", 160, 1}}};
constexpr int QUESTION_COLUMN = 0;
constexpr int ANSWER_TEXT_COLUMN = 3;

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

QPushButton* details_button(const QString& text, const char* background, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(BASE_FONT());
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                       "padding: 6px 16px; }")
            .arg(QLatin1String(background)));
    return button;
}

// The wrap width of a column's cells from the width shared out to the column.
int wrap_for(const QGridLayout* grid, int column) {
    const int width = grid->columnMinimumWidth(column);
    if (width <= 0)
        return UNMEASURED_WRAP;
    return std::max(MIN_WRAP, width - 18);
}

// The two long-text columns share what the short ones leave of `width` (the canvas's), by
// their weights and never below their wrap's least width: every column stays in view.
void share_width(QGridLayout* grid, int width) {
    int short_columns = 0;
    int weights = 0;
    for (int c = 0; c < static_cast<int>(COLUMNS.size()); ++c) {
        if (c == QUESTION_COLUMN || c == ANSWER_TEXT_COLUMN) {
            weights += COLUMNS[c].weight;
            continue;
        }
        // The widest cell of a short column.
        int widest = COLUMNS[c].minimum_width / 2;
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (QLayoutItem* item = grid->itemAtPosition(r, c))
                widest = std::max(widest, item->sizeHint().width());
        }
        grid->setColumnMinimumWidth(c, widest);
        short_columns += widest;
    }
    const int left = std::max(0, width - short_columns);
    for (const int c : {QUESTION_COLUMN, ANSWER_TEXT_COLUMN})
        grid->setColumnMinimumWidth(c, std::clamp(left * COLUMNS[c].weight / weights, MIN_WRAP + 18,
                                                  COLUMNS[c].minimum_width + 400));
}

}  // namespace

void QUELVO_PRO::show_score_details() {
    _bind_close_to_default();
    clear_widgets();

    static const QuestionList no_questions;
    static const std::vector<QString> no_answers;
    const QString subject = current_subject.value_or(QString());
    const auto q = questions.find(subject);
    const auto a = answers.find(subject);
    const QuestionList& exam_questions = q != questions.end() ? q->second : no_questions;
    const std::vector<QString>& exam_answers = a != answers.end() ? a->second : no_answers;
    const ScoreFigures figures = score_figures(exam_questions, exam_answers);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* screen = new QWidget(this);
    screen->setObjectName(QStringLiteral("score_details_screen"));
    fill_background(screen, TABLE_SCREEN_BG);
    outer->addWidget(screen);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    // One line: a long name is cut with "…", whole in the tooltip and the accessible name.
    auto* title = new ElidedLabel(QStringLiteral("Detailed Results for ") + student_name, screen);
    title->setObjectName(QStringLiteral("score_details_title"));
    title->setFont(BASE_FONT_BOLD());
    QPalette title_palette = title->palette();
    title_palette.setColor(QPalette::WindowText, TABLE_TEXT);
    title->setPalette(title_palette);
    column->addWidget(title);
    column->addSpacing(10);

    auto* area = new QScrollArea(screen);
    area->setObjectName(QStringLiteral("score_details_canvas"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setFocusPolicy(Qt::StrongFocus);
    use_flat_scroll_bars(area);
    fill_background(area->viewport(), TABLE_SCREEN_BG);
    column->addWidget(area, 1);

    // The table keeps its natural size; the area's scroll region follows it.
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("score_details_table"));
    // No background of its own: the cells cover it entirely and the area shows around it.
    table->setFont(BASE_FONT());
    auto* grid = new QGridLayout(table);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int c = 0; c < static_cast<int>(COLUMNS.size()); ++c) {
        grid->setColumnMinimumWidth(c, COLUMNS[c].minimum_width);
        grid->setColumnStretch(c, COLUMNS[c].weight);
    }

    // In the area before the cells are made, so they are not moved into it one by one later.
    area->setWidget(table);

    const TableCell::Style header_style{TABLE_HEADER_BG, TABLE_TEXT, Qt::black, CELL_PADDING};
    for (int c = 0; c < static_cast<int>(COLUMNS.size()); ++c) {
        grid->addWidget(new TableCell(QString::fromUtf8(COLUMNS[c].header), BASE_FONT_BOLD(),
                                      header_style, table),
                        0, c);
    }

    std::vector<QPointer<TableCell>> question_cells;
    std::vector<QPointer<TableCell>> answer_text_cells;
    question_cells.reserve(exam_questions.size());
    answer_text_cells.reserve(exam_questions.size());
    const std::optional<QFont> body_font;  // the table's own BASE_FONT
    const std::vector<DetailRow> rows = detail_rows(exam_questions, exam_answers);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DetailRow& row = rows[i];
        const int r = static_cast<int>(i) + 1;
        const StatusColours colours = status_colours(row.status);
        const TableCell::Style style{colours.background, TABLE_TEXT, Qt::black, CELL_PADDING};
        TableCell::Style status_style = style;
        status_style.text = colours.text;
        auto* question = new TableCell(row.question, body_font, style, table);
        // An explanation goes under the correct answer's text, in italics.
        auto* answer_text = new TableCell(row.explanation.isEmpty()
                                              ? row.correct_answer_text
                                              : row.correct_answer_text + u'\n' + row.explanation,
                                          body_font, style, table);
        if (!row.explanation.isEmpty())
            answer_text->set_italic_from(row.correct_answer_text.size() + 1);
        grid->addWidget(question, r, 0);
        grid->addWidget(new TableCell(row.your_answer, body_font, style, table), r, 1);
        grid->addWidget(new TableCell(row.correct_answer, body_font, style, table), r, 2);
        grid->addWidget(answer_text, r, 3);
        // A question flagged for review says so under its status.
        const QString status =
            is_flagged(r - 1) ? status_text(row.status) + FLAGGED_MARK : status_text(row.status);
        grid->addWidget(new TableCell(status, body_font, status_style, table), r, 4);
        question_cells.emplace_back(question);
        answer_text_cells.emplace_back(answer_text);
    }

    // The two long-text columns wrap at the widths the layout gave them.
    const auto enforce_wraps = [table = QPointer<QWidget>(table),
                                grid = QPointer<QGridLayout>(grid), question_cells,
                                answer_text_cells] {
        if (!table || !grid)
            return;
        if (auto* area = qobject_cast<QScrollArea*>(table->parentWidget()->parentWidget()))
            share_width(grid, area->viewport()->width());
        QCoreApplication::sendPostedEvents(table, QEvent::LayoutRequest);
        grid->activate();
        const int question_wrap = wrap_for(grid, QUESTION_COLUMN);
        const int answer_text_wrap = wrap_for(grid, ANSWER_TEXT_COLUMN);
        for (const QPointer<TableCell>& cell : question_cells) {
            if (cell)
                cell->set_wrap_width(question_wrap);
        }
        for (const QPointer<TableCell>& cell : answer_text_cells) {
            if (cell)
                cell->set_wrap_width(answer_text_wrap);
        }
    };
    QTimer::singleShot(WRAP_DELAY_MS, table, enforce_wraps);
    on_resize(area, area, [table = QPointer<QWidget>(table), enforce_wraps] {
        if (table)
            QTimer::singleShot(0, table, enforce_wraps);
    });

    new FocusScrollKeys(area);
    new ApplicationWheelScroll(area);
    area->setFocus();
    QTimer::singleShot(FOCUS_AGAIN_MS, area, [area] { area->setFocus(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* save = details_button(QStringLiteral("Save Detailed Results as PDF"), "#1565c0", screen);
    auto* back = details_button(QStringLiteral("Back to Results"), "#00796b", screen);
    buttons->addWidget(save);
    buttons->addWidget(back);
    buttons->addStretch(1);
    column->addSpacing(12);
    column->addLayout(buttons);
    auto* saved = new SavedReportLine(this, screen);
    column->addSpacing(6);
    column->addWidget(saved);
    column->addSpacing(6);

    connect(save, &QPushButton::clicked, saved,
            [this, saved] { saved->show_outcome(export_detailed_results_to_pdf()); });
    connect(back, &QPushButton::clicked, this, [this, figures] {
        show_results(figures.total, figures.attempted, figures.correct, figures.wrong,
                     figures.score);
    });
}

void QUELVO_PRO::restart_exam() {
    _bind_close_to_default();
    _journal_abandon();
    current_question_index = 0;
    if (current_subject) {
        const auto q = questions.find(*current_subject);
        const std::size_t count = q != questions.end() ? q->second.size() : 0;
        answers[*current_subject] = std::vector<QString>(count);
        flagged.erase(*current_subject);
    }
    show_subject_selection();
}

}  // namespace quelvo
