#include "portal/results_screen.h"

#include "installation_settings.h"
#include "portal/saved_report.h"
#include "portal/student_portal.h"
#include "portal/theme.h"
#include "screens/goodbye_screen.h"
#include "widgets/cell_table.h"
#include "widgets/elided_label.h"
#include "widgets/event_hook.h"
#include "widgets/flat_button.h"
#include "widgets/scroll_control.h"
#include "widgets/widget_colours.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace quelvo {

namespace {

constexpr int BLINK_INTERVAL_MS = 450;
constexpr int WRAP_DELAY_MS = 60;
constexpr int GOODBYE_AUTO_CLOSE_MS = 4000;
const QString ADVICE_LABEL = QStringLiteral("Simulation Advice: ");

QFont segoe(int size, bool bold) {
    return QFont(QStringLiteral("Segoe UI"), size, bold ? QFont::Bold : QFont::Normal);
}

// A box of `colour` around `inner`, `margins` wide.
QWidget* framed(QWidget* inner, const QColor& colour, const QMargins& margins) {
    auto* box = new QWidget;
    fill_background(box, colour);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(inner);
    return box;
}

QPushButton* results_button(const QString& text, const char* background, QWidget* parent) {
    return action_button(text, QColor(QLatin1String(background)), segoe(14, false), 18, 8, parent);
}

}  // namespace

// The rows as the screen shows them: labels bold, emphasised rows bold throughout, rows
// alternating white and mint, the blinking cells red in their red phase, the advice's label
// at the top of its tall row and its bullets lined up at a tab stop.
class ShownResults : public ResultsModel {
  public:
    static constexpr int TAB_STOP_ROLE = Qt::UserRole + 20;

    using ResultsModel::ResultsModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const bool label = index.column() == LABEL;
        switch (role) {
            case Qt::FontRole:
                return segoe(14, label || row(index.row()).emphasised);
            case Qt::BackgroundRole:
                return index.row() % 2 == 0 ? TABLE_ROW_ODD : TABLE_ROW_EVEN;
            case Qt::ForegroundRole:
                return red_.contains(key(index.row(), index.column())) ? ALERT_RED : TABLE_TEXT;
            case Qt::TextAlignmentRole:
                if (label && index.row() == advice_row())
                    return static_cast<int>(Qt::AlignLeft | Qt::AlignTop);
                return {};
            case TAB_STOP_ROLE:
                return !label && index.row() == advice_row() ? advice_tab_stop_ : 0;
            default:
                return ResultsModel::data(index, role);
        }
    }

    int advice_row() const { return row_of(ADVICE_LABEL); }
    void set_advice_tab_stop(int pixels) { advice_tab_stop_ = pixels; }

    bool red(int r, int c) const { return red_.contains(key(r, c)); }
    void set_red(int r, int c, bool red) {
        if (red == this->red(r, c))
            return;
        if (red)
            red_.insert(key(r, c));
        else
            red_.remove(key(r, c));
        emit dataChanged(index(r, c), index(r, c), {Qt::ForegroundRole});
    }

  private:
    static int key(int r, int c) { return r * COLUMNS + c; }

    QSet<int> red_;
    int advice_tab_stop_ = 0;
};

ResultsScreen::ResultsScreen(QUELVO_PRO* portal, const ResultFigures& figures)
    : QWidget(portal), portal_(portal) {
    setObjectName(QStringLiteral("results_screen"));
    fill_background(this, TABLE_SCREEN_BG);
    portal->_place_screen(this);  // in the frame first: its parts are laid out as they come
    read_rows(figures);
    QVBoxLayout* column = build_title();
    build_table(column);
    start_blinks();
    bind_scroll_keys();
    add_save_status(column);
    add_buttons(column, figures);
    focus_title();
}

// The table's rows; a Simulation Exam gets its advice row when its analysis works out.
void ResultsScreen::read_rows(const ResultFigures& figures) {
    std::optional<QString> advice;
    if (const auto analytics = portal_->_simulation_analytics()) {
        advice = simulation_advice_text(analytics->weakest_subjects);
        advice_subjects_ = analytics->weakest_subjects;
    }
    rows_ = result_rows(figures, advice, portal_->get_mentor_comment(figures.figures.score),
                        QString::fromUtf8(settings::MENTOR_NAME),
                        QString::fromUtf8(settings::MENTOR_CONTACT_NUMBER));
}

// The screen's column and the title naming the student.
QVBoxLayout* ResultsScreen::build_title() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    // One line: a long name is cut with "…", whole in the tooltip and the accessible name.
    auto* title =
        new ElidedLabel(QStringLiteral("Exam Results for ") + portal_->student_name, this);
    title->setObjectName(QStringLiteral("results_title"));
    title->setFont(QFont(QStringLiteral("Montserrat"), 20, QFont::Bold));
    QPalette title_palette = title->palette();
    title_palette.setColor(QPalette::WindowText, TABLE_TEXT);
    title->setPalette(title_palette);
    column->addWidget(title);
    column->addSpacing(15);
    return column;
}

// The table area scrolls vertically; in it the table, stretched to the area's width, as tall
// as its rows, inside a 2-pixel solid border and a 2-pixel highlight ring. Each cell keeps a
// pixel of the page's green above and to its left (and the table one below and to its right),
// so that the cells stand apart.
void ResultsScreen::build_table(QVBoxLayout* column) {
    canvas_ = new QScrollArea(this);
    canvas_->setObjectName(QStringLiteral("results_canvas"));
    canvas_->setFrameShape(QFrame::NoFrame);
    canvas_->setWidgetResizable(true);
    canvas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_->setFocusPolicy(Qt::NoFocus);  // Tab goes into the table, the keys scroll the area
    column->addWidget(canvas_, 1);

    // A table of the screens' look, but as tall as its rows: the area scrolls it.
    table_ =
        new_screen_table(nullptr, QStringLiteral("results_table"), QStringLiteral("Exam Results"));
    table_->setFont(segoe(14, false));
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::TabFocus);  // a click leaves the focus where it is
    table_->horizontalHeader()->hide();

    CellLook look;
    look.padding = QMargins(8, 4, 8, 4);
    look.text = TABLE_TEXT;
    look.gap = QMargins(1, 1, 0, 0);
    look.tab_stop_role = ShownResults::TAB_STOP_ROLE;
    std::vector<CellColumn> columns(ResultsModel::COLUMNS);
    columns[ResultsModel::VALUE].break_words = true;  // a name typed without spaces
    cells_ = new CellDelegate(look, columns, table_);
    table_->setItemDelegate(cells_);
    model_ = new ShownResults(rows_, table_);
    table_->setModel(model_);

    auto* content = new QWidget;
    fill_background(content, TABLE_SCREEN_BG);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    QWidget* spaced = framed(table_, TABLE_SCREEN_BG, QMargins(0, 0, 1, 1));
    content_layout->addWidget(framed(framed(spaced, Qt::black, QMargins(2, 2, 2, 2)),
                                     TABLE_HEADER_BG, QMargins(2, 2, 2, 2)));
    content_layout->addStretch(1);
    canvas_->setWidget(content);
    portal_->_active_results_canvas = canvas_;
    if (model_->advice_row() >= 0)  // laid out at once, wrapped with the other values later
        lay_out_advice(std::numeric_limits<int>::max());
    follow_sizes();
}

void ResultsScreen::follow_sizes() {
    // Values wrap at the area's width: shortly after the screen is built, and whenever the
    // area or the table changes size (once the pending events are done).
    const auto lay_out = [this] { lay_out_values(); };
    QTimer::singleShot(WRAP_DELAY_MS, table_, lay_out);
    const auto later = [this] { QTimer::singleShot(0, table_, [this] { lay_out_values(); }); };
    on_resize(canvas_, table_, later);
    on_resize(table_, table_, later);
    new EventHook(table_->viewport(), table_, QEvent::Show, lay_out);
    // A row reached by key is brought into the area's view.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, table_,
            [this](const QModelIndex& current) {
                const QRect cell = table_->visualRect(current);
                const QPoint centre = table_->viewport()->mapTo(canvas_->widget(), cell.center());
                canvas_->ensureVisible(centre.x(), centre.y(), 0, cell.height() / 2 + 4);
            });
}

// The advice's bullets two to a line, the second ones lined up at a tab stop, where the wrap
// length has room for the widest pair; else one a line.
void ResultsScreen::lay_out_advice(int wrap) {
    const int advice = model_->advice_row();
    if (advice < 0)
        return;
    const QFontMetrics metrics(segoe(14, true));
    const QStringList items = advice_subjects(advice_subjects_);
    int left = 0;
    int right = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int width = metrics.horizontalAdvance(QStringLiteral("•\u00a0") + items[i]);
        (i % 2 == 0 ? left : right) = std::max(i % 2 == 0 ? left : right, width);
    }
    const int tab = left + metrics.horizontalAdvance(QString(8, QLatin1Char(' ')));
    const bool paired = items.size() > 1 && tab + right <= wrap;
    model_->set_advice_tab_stop(paired ? tab : 0);
    model_->set_value(advice, shown_advice_text(advice_subjects_, paired).value_or(QString()));
}

// The label column at least 28 % of the area's width (220 px or more), the values in the rest,
// wrapping 30 px short of it (300 px or more); every row as tall as its tallest cell, and the
// table as tall as its rows.
void ResultsScreen::lay_out_values() {
    if (!canvas_ || !table_->isVisible())
        return;
    const int area_width = std::max(600, canvas_->viewport()->width());
    const int label_width = std::max(220, static_cast<int>(area_width * 0.28));
    const int wrap = std::max(300, area_width - label_width - 30);
    cells_->set_wrap(ResultsModel::VALUE, wrap);
    lay_out_advice(wrap);
    table_->fit_column(ResultsModel::LABEL);
    const int gap = cells_->look().gap.left();
    const int labels = std::max(table_->columnWidth(ResultsModel::LABEL), gap + label_width);
    table_->setColumnWidth(ResultsModel::LABEL, labels);
    table_->setColumnWidth(ResultsModel::VALUE, std::max(0, table_->viewport()->width() - labels));
    table_->fit_rows();
    table_->setFixedHeight(table_->content_height());
}

void ResultsScreen::start_blinks() {
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (!model_->row(r).emphasised)
            continue;
        for (int c = 0; c < ResultsModel::COLUMNS; ++c) {
            // Red at once, then every 450 ms green and red in turn.
            auto* timer = new QTimer(this);
            timer->setObjectName(QStringLiteral("result_blink"));
            timer->setInterval(BLINK_INTERVAL_MS);
            model_->set_red(r, c, true);
            connect(timer, &QTimer::timeout, this,
                    [this, r, c] { model_->set_red(r, c, !model_->red(r, c)); });
            timer->start();
            blinks_.emplace_back(timer);
        }
    }
}

void ResultsScreen::stop_blinks() {
    for (const QPointer<QTimer>& pending : blinks_) {
        if (pending) {
            pending->stop();
            pending->deleteLater();
        }
    }
    blinks_.clear();
}

// The scroll keys act on this table for as long as it is the current results table, except
// while the table itself has the focus: then Up and Down move from row to row in it.
void ResultsScreen::bind_scroll_keys() {
    new WindowScrollKeys(
        portal_->master, canvas_,
        [this, canvas = QPointer<QScrollArea>(canvas_)] {
            return canvas && portal_->_active_results_canvas == canvas && !table_->hasFocus();
        },
        this);
}

// A line under the table while the result is not on the disk yet; hidden once it is.
void ResultsScreen::add_save_status(QVBoxLayout* column) {
    auto* status = new QLabel(this);
    status->setObjectName(QStringLiteral("save_status"));
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignCenter);
    status->setFont(BASE_FONT_BOLD());
    set_text_colour(status, ALERT_RED);
    column->addSpacing(10);
    column->addWidget(status);
}

// "Review Results", "Save Summary as PDF", "Restart Exam" and "Exit", centred under the table.
void ResultsScreen::add_buttons(QVBoxLayout* column, const ResultFigures& figures) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* review = results_button(QStringLiteral("Review Results"), "#0277bd", this);
    auto* summary = results_button(QStringLiteral("Save Summary as PDF"), "#6a1b9a", this);
    auto* restart = results_button(QStringLiteral("Restart Exam"), "#2e7d32", this);
    auto* exit = results_button(QStringLiteral("Exit"), "#c62828", this);
    for (QPushButton* b : {review, summary, restart, exit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addSpacing(20);
    column->addLayout(buttons);
    auto* saved = new SavedReportLine(portal_, this);
    column->addSpacing(6);
    column->addWidget(saved);
    column->addSpacing(14);

    QUELVO_PRO* p = portal_;
    connect(review, &QPushButton::clicked, p, [p] { p->show_score_details(); });
    connect(summary, &QPushButton::clicked, saved,
            [p, saved, f = figures] { saved->show_outcome(p->export_results_to_pdf(f.figures)); });
    connect(restart, &QPushButton::clicked, p, [p] { p->restart_exam(); });
    connect(exit, &QPushButton::clicked, p, [p] { p->on_result_exit(); });
}

// The screen opens at its title, which tells a screen reader the figures with it: "Exam
// Results for Ada. Total Questions: 25, Attempted: 20, Correct: 15, Wrong: 5, Score (%): 60.00".
// Tab then leads into the table.
void ResultsScreen::focus_title() {
    auto* title = findChild<QLabel*>(QStringLiteral("results_title"));
    if (!title)
        return;
    QStringList figures;
    static const char* const told[] = {"Total", "Attempted", "Correct", "Wrong", "Score"};
    for (const ResultRow& row : rows_) {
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

void QUELVO_PRO::show_results(const ExamResult& result) {
    _bind_close_x_to([this] { on_result_exit(); });
    if (auto* earlier = findChild<ResultsScreen*>(QString(), Qt::FindDirectChildrenOnly))
        earlier->stop_blinks();
    clear_widgets();
    const ResultFigures figures{student_name, sitting().current_subject.value_or(QString()),
                                result};
    new ResultsScreen(this, figures);
    _refresh_save_status();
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
