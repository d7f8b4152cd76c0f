#include "portal/review_screen.h"

#include "exam/review_rows.h"
#include "portal/student_portal.h"
#include "portal/theme.h"
#include "widgets/cell_table.h"
#include "widgets/elided_label.h"
#include "widgets/flat_button.h"
#include "widgets/flat_scroll_bars.h"
#include "widgets/screen_keys.h"
#include "widgets/scroll_control.h"
#include "widgets/widget_colours.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo {

namespace {

const QColor SELECTED_ROW("#fff59d");

// The table is the focus widget of its window (keys reach only the active window).
bool table_focused(QWidget* table) {
    return table && table->window()->focusWidget() == table;
}

// The current exam's questions and the answer given to each ("" for none).
struct ReviewedExam {
    const QuestionList* questions = nullptr;
    std::vector<QString> answers;  // one per question
    int answered = 0;
};

ReviewedExam reviewed_exam(const Sitting& sitting) {
    ReviewedExam exam;
    exam.questions = &sitting.exam_questions();
    for (int i = 0; i < sitting.question_count(); ++i)
        exam.answers.push_back(sitting.answer_at(i));
    exam.answered = sitting.attempted();
    return exam;
}

// The row colours: white and mint in turn, the status in green or red and bold.
class ColouredReview : public ReviewModel {
  public:
    using ReviewModel::ReviewModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        switch (role) {
            case Qt::BackgroundRole:
                return row_shade(index.row());
            case Qt::ForegroundRole:
                if (index.column() == STATUS)
                    return row(index.row()).answered ? QColor(SUCCESS) : ALERT_RED;
                return {};
            case Qt::FontRole:
                if (index.column() == STATUS)
                    return status_font;
                return {};
            default:
                return ReviewModel::data(index, role);
        }
    }

    static QColor row_shade(int r) { return r % 2 == 0 ? TABLE_ROW_ODD : TABLE_ROW_EVEN; }

    QFont status_font = BASE_FONT_BOLD();  // at the student's text size
};

// The page: a pale green frame 20 px inside the screen, with its column.
QVBoxLayout* build_review_frame(QWidget* screen, QFrame*& frame) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(20, 20, 20, 20);
    frame = new QFrame(screen);
    frame->setObjectName(QStringLiteral("review_frame"));
    set_colours(frame, TABLE_SCREEN_BG, QColor());
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// The title naming the student and the subject, the answered/unanswered counts and beside them
// the time left (shown while the attempt's clock runs), which is returned.
QLabel* add_review_header(QFrame* frame, QVBoxLayout* column, const QString& student_name,
                          const QString& subject, int total, int answered, int flagged,
                          bool clock_runs) {
    // One line: a long name is cut with "…", whole in the tooltip and the accessible name.
    auto* title = new ElidedLabel(
        QStringLiteral("Review Answers – %1 (%2)").arg(student_name, subject), frame);
    title->setObjectName(QStringLiteral("review_title"));
    title->setFont(BASE_FONT_LARGE());
    set_colours(title, TABLE_SCREEN_BG, QColor());
    column->addWidget(title, 0, Qt::AlignLeft);
    column->addSpacing(10);

    auto* counts =
        new QLabel(QStringLiteral("Total Questions: %1   |   Answered: %2   |   Unanswered: %3")
                       .arg(total)
                       .arg(answered)
                       .arg(total - answered),
                   frame);
    counts->setObjectName(QStringLiteral("review_counts"));
    counts->setFont(BASE_FONT_BOLD());
    set_colours(counts, TABLE_SCREEN_BG, TABLE_TEXT);
    // The review is exam time: the time left stands beside the totals, in the colours of the
    // exam window's header (yellow, then blinking red on its dark ground).
    auto* totals_row = new QHBoxLayout;
    totals_row->setContentsMargins(0, 0, 0, 0);
    totals_row->setSpacing(30);
    // The flagged total right after the counts; on a narrow window it is cut with "…" (or
    // left out) rather than widen the window.
    auto* counts_box = new QHBoxLayout;
    counts_box->setSpacing(0);
    counts_box->addWidget(counts, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* flags = new ElidedLabel(QStringLiteral("Flagged: %1").arg(flagged), frame);
    flags->setObjectName(QStringLiteral("review_flagged"));
    flags->setFont(BASE_FONT_BOLD());
    flags->setContentsMargins(30, 0, 0, 0);
    flags->setMinimumWidth(1);  // (0 would leave the label its own minimum)
    set_colours(flags, TABLE_SCREEN_BG, TABLE_TEXT);
    counts_box->addWidget(flags, 0, Qt::AlignVCenter);
    totals_row->addLayout(counts_box);
    auto* time_left = new QLabel(frame);
    time_left->setObjectName(QStringLiteral("review_timer_label"));
    time_left->setFont(BASE_FONT_BOLD());
    time_left->setContentsMargins(12, 4, 12, 4);
    set_colours(time_left, QColor(EXAM_NAV_BG), QColor("yellow"));
    time_left->setVisible(clock_runs);
    totals_row->addWidget(time_left, 0, Qt::AlignLeft | Qt::AlignVCenter);
    totals_row->addStretch(1);
    column->addLayout(totals_row);
    column->addSpacing(10);
    return time_left;
}

// The wrap width of the four option columns: 260 px where the screen has the room, else what
// the screen leaves them beside the number, GO and status columns, so that every column of the
// table is in view without scrolling sideways.
int option_wrap_width(const QWidget* window) {
    const QScreen* screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int width = screen ? screen->availableGeometry().width() : 1366;
    // The frame's margins and scroll bar, the other three columns, each option cell's padding.
    constexpr int besides = 2 * 20 + 16 + 60 + 110 + 130;
    constexpr int padding = 2 * (1 + 4);
    return std::clamp((width - besides) / 4 - padding, 100, 260);
}

// The table: both scroll bars, its headings centred in the header green (the option columns'
// and GO's wrapping where they are narrower than their text), the option columns left-aligned
// and wrapped, the selected row in yellow.
CellTable* build_review_table(QFrame* frame, int option_wrap) {
    CellTable* table =
        new_screen_table(frame, QStringLiteral("review_table"), QStringLiteral("Review Answers"));

    CellLook look;
    look.padding = QMargins(4, 3, 4, 3);
    look.text = table->palette().color(QPalette::WindowText);
    look.selected_background = SELECTED_ROW;
    look.exact_centre = true;
    std::vector<CellColumn> columns(ReviewModel::COLUMNS);
    for (int c = ReviewModel::SELECTED; c <= ReviewModel::OTHER_3; ++c)
        columns[static_cast<std::size_t>(c)] = {option_wrap, Qt::AlignLeft | Qt::AlignVCenter};
    for (int c : {ReviewModel::NUMBER, ReviewModel::GO, ReviewModel::STATUS})
        columns[static_cast<std::size_t>(c)].alignment = Qt::AlignCenter;
    table->setItemDelegate(new CellDelegate(look, columns, table));

    CellLook heading = look;
    heading.padding = QMargins(4, 4, 4, 4);
    heading.background = TABLE_HEADER_BG;
    std::vector<CellColumn> headings(ReviewModel::COLUMNS, {0, Qt::AlignCenter});
    for (int c = ReviewModel::SELECTED; c <= ReviewModel::OTHER_3; ++c)
        headings[static_cast<std::size_t>(c)].wrap = option_wrap;
    headings[ReviewModel::GO].wrap = 100;
    auto* header = new CellHeader(Qt::Horizontal, heading, headings, table);
    header->setFont(BASE_FONT_BOLD());
    fill_background(header, TABLE_SCREEN_BG);
    table->setHorizontalHeader(header);
    return table;
}

}  // namespace

void QUELVO_PRO::show_review_answers() {
    _bind_close_to_leave_exam();
    disable_all_buttons();
    clear_widgets();
    auto* screen = new ReviewScreen(*this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(screen);
    _review_screen = screen;
    screen->build();
    enable_all_buttons();
    _resume_timer();
}

ReviewScreen::ReviewScreen(QUELVO_PRO& portal) : QWidget(&portal), portal_(portal) {
    setObjectName(QStringLiteral("review_screen"));
}

void ReviewScreen::build() {
    const Sitting& sitting = portal_.sitting();
    const QString subject = sitting.current_subject.value_or(QString());
    const ReviewedExam exam = reviewed_exam(sitting);
    const int total = static_cast<int>(exam.questions->size());

    QFrame* frame = nullptr;
    QVBoxLayout* column = build_review_frame(this, frame);
    review_timer_label = add_review_header(
        frame, column, portal_.student_name, subject, total, exam.answered, sitting.flagged_count(),
        sitting._exam_deadline_ms.has_value() && !portal_._exam_submitted);
    CellTable* table = build_review_table(frame, option_wrap_width(portal_.master));
    // The rows at the student's text size.
    table->setFont(portal_._scaled_font(BASE_FONT()));
    _review_table = table;
    std::vector<ReviewRow> rows = review_rows(*exam.questions, exam.answers);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].flagged = sitting.is_flagged(static_cast<int>(i));
    auto* model = new ColouredReview(std::move(rows), table);
    model->status_font = portal_._scaled_font(BASE_FONT_BOLD());
    table->setModel(model);
    _add_review_go_buttons(table);
    table->fit_columns();
    table->fit_rows();
    auto* events = new NotchWheelScroll(frame, table, frame);
    table->viewport()->installEventFilter(events);
    frame->installEventFilter(events);
    column->addWidget(table, 1);

    review_selected_row_index = std::nullopt;
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                review_selected_row_index =
                    current.isValid() ? std::optional<int>(current.row()) : std::nullopt;
                _highlight_review_rows();
            });
    if (total >= 1)
        table->setCurrentIndex(table->model()->index(0, ReviewModel::NUMBER));
    _bind_review_keys(frame);
    _add_review_buttons(frame, column);
    table->setFocus(Qt::OtherFocusReason);
}

// Each row's GO button, in its row's shade (the selected row's yellow once highlighted). It
// reads "GO"; a screen reader names the question it opens.
void ReviewScreen::_add_review_go_buttons(CellTable* table) {
    review_row_buttons.clear();
    const QFont bold = portal_._scaled_font(BASE_FONT_BOLD());
    const int total = table->model()->rowCount();
    review_row_buttons.reserve(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        auto* go = new FlatButton(QStringLiteral("GO"));
        go->setObjectName(QStringLiteral("go_button"));
        go->setAccessibleName(go_to_question_name(i + 1));
        go->set_margin(2);
        go->set_ring(3, QColor("#0d47a1"), Qt::black);
        go->set_colours(ColouredReview::row_shade(i), Qt::black);
        go->set_active_colours(QColor("#0d47a1"), Qt::white);
        go->setFont(bold);
        connect(go, &QPushButton::clicked, this,
                [this, i] { portal_.go_to_question_from_review(i); });
        table->setIndexWidget(table->model()->index(i, ReviewModel::GO), go);
        review_row_buttons.emplace_back(go);
    }
}

// Up and Down move the selected row (and scroll while the table has the focus); the table
// takes the focus, so the move is heard. Return opens the selected row's question.
void ReviewScreen::_bind_review_keys(QFrame* frame) {
    auto* keys = new ScreenKeys(frame, portal_.master);
    keys->on(Qt::Key_Up, [this] {
        if (table_focused(_review_table))
            _review_table->verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepSub);
        _move_review_selection(-1);
    });
    keys->on(Qt::Key_Down, [this] {
        if (table_focused(_review_table))
            _review_table->verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
        _move_review_selection(+1);
    });
    auto open_selected = [this] {
        if (review_selected_row_index)
            portal_.go_to_question_from_review(*review_selected_row_index);
    };
    keys->on(Qt::Key_Return, open_selected);
}

// "Return to Exam" and "Confirm Final Submit", centred under the table.
void ReviewScreen::_add_review_buttons(QFrame* frame, QVBoxLayout* column) {
    const QFont bold = portal_._scaled_font(BASE_FONT_BOLD());
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 15, 0, 15);
    buttons->setSpacing(20);
    buttons->addStretch(1);
    const int wide =
        std::max(200, QFontMetrics(bold).horizontalAdvance(QLatin1Char('0')) * 18 + 16);
    auto* back = new FlatButton(QStringLiteral("Return to Exam"), frame);
    back->set_colours(QColor("#1565c0"), Qt::white);
    back->setObjectName(QStringLiteral("return_to_exam"));
    back->setFont(bold);
    back->setMinimumWidth(wide);
    connect(back, &QPushButton::clicked, this, [this] { portal_._return_to_exam(); });
    auto* confirm = new FlatButton(QStringLiteral("Confirm Final Submit"), frame);
    confirm->set_colours(ALERT_RED, Qt::white);
    confirm->setObjectName(QStringLiteral("confirm_final_submit"));
    confirm->setFont(bold);
    confirm->setMinimumWidth(wide);
    connect(confirm, &QPushButton::clicked, this, [this] { portal_.final_submit_confirmation(); });
    buttons->addWidget(back);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

// The GO buttons take their row's colour: yellow for the selected row (the table paints its
// cells so), white or mint for the others.
void ReviewScreen::_highlight_review_rows() {
    for (std::size_t r = 0; r < review_row_buttons.size(); ++r) {
        auto* go = qobject_cast<FlatButton*>(review_row_buttons[r].data());
        if (!go)
            continue;
        const int row = static_cast<int>(r);
        const QColor colour =
            review_selected_row_index == row ? SELECTED_ROW : ColouredReview::row_shade(row);
        if (go->background() != colour)
            go->set_colours(colour, Qt::black);
    }
}

void ReviewScreen::_move_review_selection(int delta) {
    if (!review_selected_row_index || !_review_table || !_review_table->model())
        return;
    const int next = *review_selected_row_index + delta;
    if (next < 0 || next >= _review_table->model()->rowCount())
        return;
    if (!table_focused(_review_table))
        _review_table->setFocus(Qt::OtherFocusReason);
    const QModelIndex index = _review_table->model()->index(next, ReviewModel::NUMBER);
    _review_table->setCurrentIndex(index);
    _review_table->scrollTo(index, QAbstractItemView::PositionAtTop);
}

}  // namespace quelvo
