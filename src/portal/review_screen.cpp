#include "portal/long_text.h"
#include "portal/student_portal.h"
#include "portal/theme.h"
#include "widgets/flat_button.h"
#include "widgets/flat_scroll_bars.h"
#include "widgets/screen_keys.h"
#include "widgets/scroll_control.h"
#include "widgets/table_cell.h"
#include "widgets/widget_colours.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

#include <QVBoxLayout>
#include <QWheelEvent>
#include <array>
#include <cmath>

namespace quelvo {

namespace {

const QColor SELECTED_ROW("#fff59d");

// The background a cell shows now: the GO button's own colour, a label's palette.
QColor shade_of(const QWidget* cell) {
    if (const auto* go = qobject_cast<const FlatButton*>(cell))
        return go->background();
    return cell->palette().color(QPalette::Window);
}

void shade_cell(QWidget* cell, const QColor& colour) {
    if (auto* go = qobject_cast<FlatButton*>(cell))
        go->set_colours(colour, Qt::black);
    else
        set_colours(cell, colour, QColor());
}

QString option_cell(const QuestionItem& item, int letter) {
    return QStringLiteral("%1. %2").arg(
        QLatin1String(OPTION_LETTERS[letter]),
        shown_bank_text(item.options[static_cast<std::size_t>(letter)]));
}

// The table's canvas is the focus widget of its window (keys reach only the active window).
bool canvas_focused(QScrollArea* canvas) {
    return canvas && canvas->window()->focusWidget() == canvas;
}

// The current exam's questions and the answer given to each ("" for none).
struct ReviewedExam {
    const QuestionList* questions = nullptr;
    std::vector<QString> answers;  // one per question
    int answered = 0;
};

ReviewedExam reviewed_exam(const std::map<QString, QuestionList>& questions,
                           const std::map<QString, std::vector<QString>>& answers,
                           const QString& subject) {
    static const QuestionList no_questions;
    ReviewedExam exam;
    const auto q_it = questions.find(subject);
    exam.questions = q_it == questions.end() ? &no_questions : &q_it->second;
    const auto a_it = answers.find(subject);
    for (std::size_t i = 0; i < exam.questions->size(); ++i) {
        const bool given = a_it != answers.end() && i < a_it->second.size();
        exam.answers.push_back(given ? a_it->second[i] : QString());
        exam.answered += exam.answers.back().isEmpty() ? 0 : 1;
    }
    return exam;
}

// The option a recorded answer names (0 for "A" to 3 for "D"), or -1.
int letter_of(const QString& answer) {
    if (answer.size() == 1 && answer[0] >= QLatin1Char('A') && answer[0] <= QLatin1Char('D'))
        return answer[0].unicode() - u'A';
    return -1;
}

// The texts of a question's first five cells: its number, the selected option ("Not answered"
// without one) and the other three options in their order ("" for an empty option).
QStringList row_texts(int row, const QuestionItem& item, int selected) {
    QStringList texts;
    texts << QString::number(row)
          << (selected >= 0 ? option_cell(item, selected) : QStringLiteral("Not answered"));
    for (int l = 0; l < 4 && texts.size() < 5; ++l) {
        if (l == selected)
            continue;
        texts << (item.options[static_cast<std::size_t>(l)].isEmpty() ? QString()
                                                                      : option_cell(item, l));
    }
    return texts;
}

// The page: a pale green frame 20 px inside the portal, with its column.
QVBoxLayout* build_review_frame(QWidget* portal, QFrame*& frame) {
    auto* outer = new QVBoxLayout(portal);
    outer->setContentsMargins(20, 20, 20, 20);
    frame = new QFrame(portal);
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

// The table area: a scrollable canvas with both scroll bars over a table of fixed size.
QScrollArea* build_review_canvas(QFrame* frame, QWidget*& table, QGridLayout*& grid) {
    auto* canvas = new QScrollArea(frame);
    canvas->setObjectName(QStringLiteral("review_canvas"));
    canvas->setWidgetResizable(false);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas->setFrameShape(QFrame::NoFrame);
    use_flat_scroll_bars(canvas);
    set_colours(canvas->viewport(), TABLE_SCREEN_BG, QColor());
    table = new QWidget;
    table->setObjectName(QStringLiteral("review_table"));
    set_colours(table, TABLE_SCREEN_BG, QColor());
    grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The table always has the size of its contents; the canvas scrolls over all of it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    table->setFont(BASE_FONT());
    return canvas;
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

void add_review_headings(QWidget* table, QGridLayout* grid, int option_wrap) {
    static const std::array<const char*, 7> headers = {
        "Q No.",          "Selected Option", "Other Option 1", "Other Option 2",
        "Other Option 3", "Go to Question",  "Status"};
    for (int c = 0; c < 7; ++c) {
        // A heading wraps where its column is narrower than it (the option columns and GO).
        const int wrap = c >= 1 && c <= 4 ? option_wrap : c == 5 ? 100 : 0;
        auto* label = new LaidOutCell(QString::fromLatin1(headers[c]), BASE_FONT_BOLD(),
                                      Qt::AlignCenter, table, 4, 4, wrap);
        set_colours(label, TABLE_HEADER_BG, QColor());
        grid->addWidget(label, 0, c);
    }
}

}  // namespace

void QUELVO_PRO::show_review_answers() {
    _bind_close_to_leave_exam();
    disable_all_buttons();
    clear_widgets();
    const QString subject = current_subject.value_or(QString());
    const ReviewedExam exam = reviewed_exam(questions, answers, subject);
    const int total = static_cast<int>(exam.questions->size());

    QFrame* frame = nullptr;
    QVBoxLayout* column = build_review_frame(this, frame);
    review_timer_label =
        add_review_header(frame, column, student_name, subject, total, exam.answered,
                          flagged_count(), _exam_deadline_ms.has_value() && !_exam_submitted);
    QWidget* table = nullptr;
    QGridLayout* grid = nullptr;
    QScrollArea* canvas = build_review_canvas(frame, table, grid);
    _review_canvas = canvas;
    _review_table = table;
    add_review_headings(table, grid, option_wrap_width(master));
    auto* events = new NotchWheelScroll(frame, canvas, frame);
    _add_review_rows(table, grid, *exam.questions, exam.answers);
    canvas->setWidget(table);
    canvas->viewport()->installEventFilter(events);
    frame->installEventFilter(events);
    column->addWidget(canvas, 1);

    review_selected_row_index = total >= 1 ? std::optional<int>(0) : std::nullopt;
    _highlight_review_rows();
    _bind_review_keys(frame);
    _add_review_buttons(frame, column);
    canvas->setFocus(Qt::OtherFocusReason);
    enable_all_buttons();
    _resume_timer();
}

// One row per question: five cells, the GO button and the status, built in the shade the
// highlighting gives them (the first row is the selected one).
void QUELVO_PRO::_add_review_rows(QWidget* table, QGridLayout* grid, const QuestionList& list,
                                  const std::vector<QString>& given) {
    review_row_widgets.clear();
    review_row_buttons.clear();
    _review_row_colours.clear();
    review_row_widgets.reserve(list.size());
    // The rows at the student's text size.
    const QFont base = _scaled_font(BASE_FONT());
    const QFont bold = _scaled_font(BASE_FONT_BOLD());
    const int total = static_cast<int>(list.size());
    const int option_wrap = option_wrap_width(master);
    for (int i = 0; i < total; ++i) {
        const QuestionItem& item = list[static_cast<std::size_t>(i)];
        const QString& answer = given[static_cast<std::size_t>(i)];
        const int row = i + 1;
        const bool odd = row % 2 == 1;
        const QColor own_shade = odd ? TABLE_ROW_ODD : TABLE_ROW_EVEN;
        const QColor shade = i == 0 ? SELECTED_ROW : own_shade;
        const QStringList texts = row_texts(row, item, letter_of(answer));

        std::vector<QPointer<QWidget>> cells;
        cells.reserve(7);
        for (int c = 0; c < 5; ++c) {
            // Column 0 centred; the option columns left-aligned and wrapped.
            auto* label = c == 0 ? new LaidOutCell(texts[c], base, Qt::AlignCenter, table, 4, 3)
                                 : new LaidOutCell(texts[c], base, Qt::AlignLeft | Qt::AlignVCenter,
                                                   table, 4, 3, option_wrap);
            set_colours(label, shade, QColor());
            grid->addWidget(label, row, c);
            cells.emplace_back(label);
        }
        auto* go = new FlatButton(QStringLiteral("GO"), table);
        go->setObjectName(QStringLiteral("go_button"));
        go->set_margin(2);
        go->set_ring(3, QColor("#0d47a1"), Qt::black);
        go->set_colours(shade, Qt::black);
        go->set_active_colours(QColor("#0d47a1"), Qt::white);
        go->setFont(bold);
        go->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);  // fills its cell
        connect(go, &QPushButton::clicked, this, [this, i] { go_to_question_from_review(i); });
        grid->addWidget(go, row, 5);
        review_row_buttons.emplace_back(go);

        const bool is_answered = !answer.isEmpty();
        // A question flagged for review says so under its status.
        const QString status_text =
            is_answered ? QStringLiteral("Answered") : QStringLiteral("Unanswered");
        auto* status = new LaidOutCell(is_flagged(i) ? status_text + FLAGGED_MARK : status_text,
                                       bold, Qt::AlignCenter, table, 4, 3);
        set_colours(status, shade, is_answered ? QColor(SUCCESS) : ALERT_RED);
        grid->addWidget(status, row, 6);

        cells.insert(cells.end(), {go, status});
        // Cell order: the five labels, the GO button, the status.
        review_row_widgets.push_back(std::move(cells));
        _review_row_colours.push_back(odd ? QStringLiteral("#ffffff") : QStringLiteral("#e8f5e9"));
    }
}

// Up and Down move the selected row (and scroll while the table has the focus); Return opens
// the selected row's question.
void QUELVO_PRO::_bind_review_keys(QFrame* frame) {
    auto* keys = new ScreenKeys(frame, master);
    keys->on(Qt::Key_Up, [this] {
        if (canvas_focused(_review_canvas))
            _review_canvas->verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepSub);
        _move_review_selection(-1);
    });
    keys->on(Qt::Key_Down, [this] {
        if (canvas_focused(_review_canvas))
            _review_canvas->verticalScrollBar()->triggerAction(QScrollBar::SliderSingleStepAdd);
        _move_review_selection(+1);
    });
    auto open_selected = [this] {
        if (review_selected_row_index)
            go_to_question_from_review(*review_selected_row_index);
    };
    keys->on(Qt::Key_Return, open_selected);
}

// "Return to Exam" and "Confirm Final Submit", centred under the table.
void QUELVO_PRO::_add_review_buttons(QFrame* frame, QVBoxLayout* column) {
    const QFont bold = _scaled_font(BASE_FONT_BOLD());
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
    connect(back, &QPushButton::clicked, this, [this] { _return_to_exam(); });
    auto* confirm = new FlatButton(QStringLiteral("Confirm Final Submit"), frame);
    confirm->set_colours(ALERT_RED, Qt::white);
    confirm->setObjectName(QStringLiteral("confirm_final_submit"));
    confirm->setFont(bold);
    confirm->setMinimumWidth(wide);
    connect(confirm, &QPushButton::clicked, this, [this] { final_submit_confirmation(); });
    buttons->addWidget(back);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void QUELVO_PRO::_highlight_review_rows() {
    if (!review_selected_row_index || !_review_table)
        return;
    for (std::size_t r = 0; r < review_row_widgets.size(); ++r) {
        const bool selected = static_cast<int>(r) == *review_selected_row_index;
        const QColor colour =
            selected ? SELECTED_ROW
                     : QColor(r < _review_row_colours.size() ? _review_row_colours[r]
                                                             : QStringLiteral("#ffffff"));
        for (const auto& cell : review_row_widgets[r]) {
            if (cell && shade_of(cell) != colour)
                shade_cell(cell, colour);
        }
    }
}

void QUELVO_PRO::_move_review_selection(int delta) {
    if (!review_selected_row_index || !_review_table || !_review_canvas)
        return;
    const int next = *review_selected_row_index + delta;
    if (next < 0 || next >= static_cast<int>(review_row_widgets.size()))
        return;
    review_selected_row_index = next;
    _highlight_review_rows();
    const auto& cells = review_row_widgets[static_cast<std::size_t>(next)];
    if (cells.empty() || !cells.front())
        return;
    if (auto* table_layout = _review_table->layout())
        table_layout->activate();
    const int h = std::max(1, _review_table->height());
    const int y = std::clamp(cells.front()->y(), 0, h);
    _review_canvas->verticalScrollBar()->setValue(y);
}

}  // namespace quelvo
