#include "exam/results_rows.h"
#include "installation_settings.h"
#include "portal/saved_report.h"
#include "portal/student_portal.h"
#include "portal/theme.h"
#include "screens/goodbye_screen.h"
#include "widgets/elided_label.h"
#include "widgets/event_hook.h"
#include "widgets/flat_button.h"
#include "widgets/scroll_control.h"
#include "widgets/table_cell.h"
#include "widgets/widget_colours.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace quelvo {

namespace {

constexpr int BLINK_INTERVAL_MS = 450;
constexpr int WRAP_DELAY_MS = 60;
constexpr int GOODBYE_AUTO_CLOSE_MS = 4000;

QFont segoe(int size, bool bold) {
    return QFont(QStringLiteral("Segoe UI"), size, bold ? QFont::Bold : QFont::Normal);
}

// A box of `colour`, `thickness` pixels wide, around `inner`.
QWidget* framed(QWidget* inner, const QColor& colour, int thickness, QWidget* parent) {
    auto* box = new QWidget(parent);
    fill_background(box, colour);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(thickness, thickness, thickness, thickness);
    layout->setSpacing(0);
    layout->addWidget(inner);
    return box;
}

QPushButton* results_button(const QString& text, const char* background, QWidget* parent) {
    return action_button(text, QColor(QLatin1String(background)), segoe(14, false), 18, 8, parent);
}

// The blink animation of one cell: red at once, then every 450 ms green and red in turn. The
// timer is a child of the cell, so the animation ends when the cell is destroyed.
QPointer<QTimer> start_blink(TableCell* cell) {
    auto* timer = new QTimer(cell);
    timer->setObjectName(QStringLiteral("result_blink"));
    timer->setInterval(BLINK_INTERVAL_MS);
    cell->set_text_colour(ALERT_RED);
    QObject::connect(timer, &QTimer::timeout, cell,
                     [cell = QPointer<TableCell>(cell), red = true]() mutable {
                         if (!cell)
                             return;
                         red = !red;
                         cell->set_text_colour(red ? ALERT_RED : TABLE_TEXT);
                     });
    timer->start();
    return timer;
}

// The results table as built: the bordered table, its grid, the value cells (which wrap at the
// table's width) and the cells of the emphasised rows (which blink).
struct ResultsTable {
    QWidget* table = nullptr;
    QGridLayout* grid = nullptr;
    std::vector<QPointer<TableCell>> value_cells;
    std::vector<TableCell*> blinking;
    QPointer<TableCell> advice;  // the Simulation Advice's cell, when there is one
};

// The screen's page filling `frame`, its column, and the title naming the student.
QVBoxLayout* build_results_page(QWidget* frame, QWidget*& screen, const QString& student_name) {
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    screen = new QWidget(frame);
    screen->setObjectName(QStringLiteral("results_screen"));
    fill_background(screen, TABLE_SCREEN_BG);
    outer->addWidget(screen);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    // One line: a long name is cut with "…", whole in the tooltip and the accessible name.
    auto* title = new ElidedLabel(QStringLiteral("Exam Results for ") + student_name, screen);
    title->setObjectName(QStringLiteral("results_title"));
    title->setFont(QFont(QStringLiteral("Montserrat"), 20, QFont::Bold));
    QPalette title_palette = title->palette();
    title_palette.setColor(QPalette::WindowText, TABLE_TEXT);
    title->setPalette(title_palette);
    column->addWidget(title);
    column->addSpacing(15);
    return column;
}

// The table area: the table stretched to the area's width, scrolling vertically.
QScrollArea* build_results_canvas(QWidget* screen, QVBoxLayout* column) {
    auto* canvas = new QScrollArea(screen);
    canvas->setObjectName(QStringLiteral("results_canvas"));
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setWidgetResizable(true);
    canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(canvas, 1);
    return canvas;
}

// The two-column table of `rows`, rows alternating white and mint, inside the canvas.
ResultsTable build_results_table(QScrollArea* canvas, const std::vector<ResultRow>& rows) {
    ResultsTable built;
    auto* content = new QWidget;
    fill_background(content, TABLE_SCREEN_BG);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    auto* grid_host = new QWidget;
    fill_background(grid_host, TABLE_SCREEN_BG);
    auto* grid = new QGridLayout(grid_host);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    // A 2-pixel solid border inside a 2-pixel highlight ring.
    QWidget* table = framed(framed(grid_host, Qt::black, 2, nullptr), TABLE_HEADER_BG, 2, content);
    table->setObjectName(QStringLiteral("results_table"));
    grid_host->setObjectName(QStringLiteral("results_grid"));
    content_layout->addWidget(table);
    content_layout->addStretch(1);
    canvas->setWidget(content);
    built.table = table;
    built.grid = grid;

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const ResultRow& row = rows[r];
        const TableCell::Style style{(r % 2 == 0 ? TABLE_ROW_ODD : TABLE_ROW_EVEN), TABLE_TEXT,
                                     Qt::black, QMargins(8, 4, 8, 4)};
        auto* left = new TableCell(row.label, segoe(14, true), style, grid_host);
        auto* right = new TableCell(row.value, segoe(14, row.emphasised), style, grid_host);
        grid->addWidget(left, static_cast<int>(r), 0);
        grid->addWidget(right, static_cast<int>(r), 1);
        built.value_cells.emplace_back(right);
        if (row.label == QStringLiteral("Simulation Advice: ")) {
            built.advice = right;
            // The label stays at the top of a tall row, beside the advice's first line.
            left->set_top_aligned(true);
        }
        if (row.emphasised)
            built.blinking.insert(built.blinking.end(), {left, right});
    }
    return built;
}

// Wrapping follows the table's width: shortly after the screen is built, and whenever the
// table area changes size (once the pending events are done). The table is stretched to the
// area's width, so that is the width measured: the table's own width still holds the old
// wraps (or none yet) and would keep a narrowed table as wide as before, cut off at the right.
// The scroll region follows the table by itself: the area resizes its content to its own
// width and to the table's height.
// The advice's bullets two to a line, the second ones lined up at a tab stop, where the wrap
// length has room for the widest pair; else one a line.
void lay_out_advice(TableCell* advice, const QStringList& subjects, int wrap) {
    const QFontMetrics metrics(advice->font());
    const QStringList items = advice_subjects(subjects);
    int left = 0;
    int right = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int width = metrics.horizontalAdvance(QStringLiteral("•\u00a0") + items[i]);
        (i % 2 == 0 ? left : right) = std::max(i % 2 == 0 ? left : right, width);
    }
    const int tab = left + metrics.horizontalAdvance(QString(8, QLatin1Char(' ')));
    const bool paired = items.size() > 1 && tab + right <= wrap;
    advice->set_tab_stop(paired ? tab : 0);
    advice->set_cell_text(shown_advice_text(subjects, paired).value_or(QString()));
}

void wrap_values_at_the_area_width(QScrollArea* canvas, const ResultsTable& built,
                                   const QStringList& advice_subjects) {
    const auto wrap_values =
        [canvas = QPointer<QScrollArea>(canvas), grid = QPointer<QGridLayout>(built.grid),
         value_cells = built.value_cells, advice = built.advice, advice_subjects] {
            if (!canvas || !grid)
                return;
            const int table_width = std::max(600, canvas->viewport()->width());
            const int label_width = std::max(220, static_cast<int>(table_width * 0.28));
            grid->setColumnMinimumWidth(0, label_width);
            const int wrap = std::max(300, table_width - label_width - 30);
            for (const QPointer<TableCell>& cell : value_cells) {
                if (cell)
                    cell->set_wrap_width(wrap);
            }
            if (advice)
                lay_out_advice(advice, advice_subjects, wrap);
        };
    QTimer::singleShot(WRAP_DELAY_MS, built.table, wrap_values);
    on_resize(canvas, canvas, [table = QPointer<QWidget>(built.table), wrap_values] {
        if (table)
            QTimer::singleShot(0, table, wrap_values);
    });
}

// The screen opens at its title, which tells a screen reader the figures with it: "Exam
// Results for Ada. Total Questions: 25, Attempted: 20, Correct: 15, Wrong: 5, Score (%): 60.00".
void focus_results_title(QWidget* screen, const std::vector<ResultRow>& rows) {
    auto* title = screen->findChild<QLabel*>(QStringLiteral("results_title"));
    if (!title)
        return;
    QStringList figures;
    static const char* const told[] = {"Total", "Attempted", "Correct", "Wrong", "Score"};
    for (const ResultRow& row : rows) {
        for (const char* start : told) {
            if (row.label.startsWith(QLatin1String(start)))
                figures << row.label.trimmed() + QLatin1Char(' ') + row.value;
        }
    }
    title->setAccessibleName(title->text() + QStringLiteral(". ") +
                             figures.join(QStringLiteral(", ")));
    title->setFocusPolicy(Qt::StrongFocus);
    title->setContentsMargins(4, 3, 4, 3);  // room for the focus ring around the text
    title->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void QUELVO_PRO::show_results(const ExamResult& result) {
    _bind_close_x_to([this] { on_result_exit(); });
    clear_widgets();
    _stop_result_blinks();
    const ResultFigures figures{student_name, sitting_.current_subject.value_or(QString()), result};
    QStringList advice_subjects;
    const std::vector<ResultRow> rows = _result_rows(figures, advice_subjects);

    QWidget* screen = nullptr;
    QVBoxLayout* column = build_results_page(this, screen, student_name);
    QScrollArea* canvas = build_results_canvas(screen, column);
    const ResultsTable table = build_results_table(canvas, rows);
    for (TableCell* cell : table.blinking)
        _result_blink_states.push_back(start_blink(cell));
    if (table.advice)  // laid out for the screen at once, wrapped with the other values later
        lay_out_advice(table.advice, advice_subjects, std::numeric_limits<int>::max());
    wrap_values_at_the_area_width(canvas, table, advice_subjects);
    _bind_results_scroll_keys(canvas, screen);
    _add_save_status(screen, column);
    _add_results_buttons(screen, column, figures);
    focus_results_title(screen, rows);
}

// A line under the table while the result is not on the disk yet; hidden once it is.
void QUELVO_PRO::_add_save_status(QWidget* screen, QVBoxLayout* column) {
    auto* status = new QLabel(screen);
    status->setObjectName(QStringLiteral("save_status"));
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignCenter);
    status->setFont(BASE_FONT_BOLD());
    set_text_colour(status, ALERT_RED);
    column->addSpacing(10);
    column->addWidget(status);
    _refresh_save_status();
}

void QUELVO_PRO::_stop_result_blinks() {
    for (const QPointer<QTimer>& pending : _result_blink_states) {
        if (pending) {
            pending->stop();
            pending->deleteLater();
        }
    }
    _result_blink_states.clear();
}

// The table's rows; a Simulation Exam gets its advice row when its analysis works out.
std::vector<ResultRow> QUELVO_PRO::_result_rows(const ResultFigures& figures,
                                                QStringList& advice_subjects) {
    std::optional<QString> advice;
    if (const auto analytics = _simulation_analytics()) {
        advice = simulation_advice_text(analytics->weakest_subjects);
        advice_subjects = analytics->weakest_subjects;
    }
    return result_rows(figures, advice, get_mentor_comment(figures.figures.score),
                       QString::fromUtf8(settings::MENTOR_NAME),
                       QString::fromUtf8(settings::MENTOR_CONTACT_NUMBER));
}

// The scroll keys act on this table for as long as it is the current results table.
void QUELVO_PRO::_bind_results_scroll_keys(QScrollArea* canvas, QWidget* screen) {
    _active_results_canvas = canvas;
    new WindowScrollKeys(
        master, canvas,
        [this, canvas = QPointer<QScrollArea>(canvas)] {
            return canvas && _active_results_canvas == canvas;
        },
        screen);
}

// "Review Results", "Save Summary as PDF", "Restart Exam" and "Exit", centred under the table.
void QUELVO_PRO::_add_results_buttons(QWidget* screen, QVBoxLayout* column,
                                      const ResultFigures& figures) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* review = results_button(QStringLiteral("Review Results"), "#0277bd", screen);
    auto* summary = results_button(QStringLiteral("Save Summary as PDF"), "#6a1b9a", screen);
    auto* restart = results_button(QStringLiteral("Restart Exam"), "#2e7d32", screen);
    auto* exit = results_button(QStringLiteral("Exit"), "#c62828", screen);
    for (QPushButton* b : {review, summary, restart, exit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addSpacing(20);
    column->addLayout(buttons);
    auto* saved = new SavedReportLine(this, screen);
    column->addSpacing(6);
    column->addWidget(saved);
    column->addSpacing(14);

    connect(review, &QPushButton::clicked, this, [this] { show_score_details(); });
    connect(summary, &QPushButton::clicked, saved,
            [this, saved, f = figures] { saved->show_outcome(export_results_to_pdf(f.figures)); });
    connect(restart, &QPushButton::clicked, this, [this] { restart_exam(); });
    connect(exit, &QPushButton::clicked, this, [this] { on_result_exit(); });
}

void QUELVO_PRO::on_result_exit() {
    show_goodbye_and_exit();
}

void QUELVO_PRO::show_goodbye_and_exit() {
    _bind_close_to_default();
    clear_widgets();
    const auto close_main_window = [window = master] {
        if (window)
            window->close_for_good();
    };
    new GoodbyeScreen(
        this, close_main_window, [](const QString& name) { return portal_asset_path(name); },
        GOODBYE_AUTO_CLOSE_MS);
}

}  // namespace quelvo
