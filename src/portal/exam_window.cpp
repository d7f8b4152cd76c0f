#include "exam/exam_keys.h"
#include "exam/exam_texts.h"
#include "portal/exam_screen.h"
#include "portal/student_portal.h"
#include "system/freed_heap.h"
#include "widgets/accessibility.h"
#include "widgets/elided_label.h"
#include "widgets/event_hook.h"
#include "widgets/fitting_scroll_area.h"
#include "widgets/flat_button.h"
#include "widgets/label_metrics.h"
#include "widgets/option_row.h"
#include "widgets/screen_keys.h"
#include "widgets/widget_colours.h"
#include "widgets/window_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quelvo {

namespace {

// The option buttons' own style: background by letter, inner space, the selected indicator.
QString option_style(const char* background) {
    return QStringLiteral(
               "QRadioButton { color: #1F2937; background-color: %1; padding: 10px 15px; }"
               "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px;"
               " border: 1px solid #64748B; background-color: white; }"
               "QRadioButton::indicator:checked { background-color: #CBD5E1;"
               " border: 4px solid #1F2937; width: 8px; height: 8px; }")
        .arg(QLatin1String(background));
}

constexpr int FREED_HEAP_DELAY_MS = 1000;
// The longest the exam window waits for the window manager before it paints at any size.
constexpr int FULL_SCREEN_WAIT_MS = 300;

// A button `chars` characters wide: the characters plus the button's inner space.
int button_width(const QFont& font, int chars) {
    return char_width(font, chars) + 16;
}

QString real_exam_summary(const QStringList& general, const QString& profession) {
    QStringList numbered;
    for (int i = 0; i < general.size(); ++i)
        numbered << QStringLiteral("%1. %2").arg(i + 1).arg(general[i]);
    return QStringLiteral("*General Subjects Selected: %1 || My Professional Subject: %2.**")
        .arg(numbered.join(QStringLiteral(", ")), profession);
}

QLabel* header_label(const QString& name, const QString& text, QWidget* parent) {
    // One line in a bar of fixed width: a long name or subject is cut with "…" (whole in the
    // tooltip and the accessible name) and never pushes the timer and Submit off the screen.
    auto* label = new ElidedLabel(text, parent);
    label->setObjectName(name);
    label->setFont(BASE_FONT_BOLD());
    label->setContentsMargins(20, 10, 20, 10);
    set_text_colour(label, Qt::white);
    return label;
}

// The width at which question texts and options wrap: 65 % of the screen's width.
int question_wrap_width(QWidget* master) {
    const QScreen* screen =
        master && master->screen() ? master->screen() : QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->geometry().width() * 0.65) : 1000;
}

// The numbered buttons' area: as tall as all their rows when there is room, else at least one
// row high, scrolling up and down; never sideways, and never taking the keyboard focus.
// A wrapping label narrower than its column (its maximum width is the wrap width): asked for
// its height at the column's width, it answers for the width it will really have, so that no
// line of a long question is cut off at the bottom.
class WrapWidthLabel : public QLabel {
  public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override {
        return QLabel::heightForWidth(std::min(width, maximumWidth()));
    }
};

constexpr int GRID_SPACING = 4;

class NumberGridArea : public QScrollArea {
  public:
    explicit NumberGridArea(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override { return {0, one_row_height()}; }
    int one_row_height() const { return whole_rows_height(0); }
    // The height of as many whole rows as `room` holds, one at the least: no row is shown cut.
    int whole_rows_height(int room) const {
        const auto* grid = widget() ? widget()->findChild<QWidget*>() : nullptr;
        const auto buttons =
            grid ? grid->findChildren<QAbstractButton*>() : QList<QAbstractButton*>();
        if (buttons.isEmpty())
            return 0;
        constexpr int margins = 2 * 2;
        const int pitch = buttons.front()->sizeHint().height() + GRID_SPACING;
        const int rows = std::max(1, (room - margins + GRID_SPACING) / pitch);
        return margins + rows * pitch - GRID_SPACING;
    }
};

// The numbered buttons `fit` to a row, the columns in use sharing the spare width.
void place_in_rows(QGridLayout* grid, const std::vector<QPointer<QPushButton>>& buttons, int fit) {
    for (int c = 0; c < 25; ++c)
        grid->setColumnStretch(c, 0);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i])
            continue;
        grid->removeWidget(buttons[i]);
        const int n = static_cast<int>(i);
        grid->addWidget(buttons[i], n / fit, n % fit);
    }
    for (int c = 0; c < std::min(static_cast<int>(buttons.size()), fit); ++c)
        grid->setColumnStretch(c, 1);
}

// The question card keeps the height its texts need: the numbered buttons take what is left of
// `content`, at least one row, and scroll within it.
void fit_number_rows(QVBoxLayout* column, NumberGridArea* grid_area, const QWidget* content) {
    const int shown = std::min(grid_area->sizeHint().height(), grid_area->maximumHeight());
    const int others = column->sizeHint().height() - shown;
    const int full = grid_area->sizeHint().height();
    const int room = content->height() - others;
    const int height = room >= full ? full : grid_area->whole_rows_height(room);
    if (height != grid_area->maximumHeight())
        grid_area->setMaximumHeight(height);
}

// "Time left: 59 minutes, 12 seconds": the clock as a screen reader speaks it well.
QString spoken_time_left(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = seconds % 3600 / 60;
    const auto unit = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    QStringList parts;
    if (hours > 0)
        parts << unit(hours, "hour", "hours");
    parts << unit(minutes, "minute", "minutes") << unit(seconds % 60, "second", "seconds");
    return QStringLiteral("Time left: ") + parts.join(QStringLiteral(", "));
}

// The clock takes the focus with the time left as its name, read once: the name stays as it
// is while the digits tick (a screen reader would otherwise speak every second).
void focus_time_left(QLabel* clock, std::optional<int> left) {
    if (!clock || !left)
        return;
    clock->setAccessibleName(spoken_time_left(*left));
    if (clock->hasFocus())
        announce_focus_again(clock);  // T again: the time as it is now
    else
        clock->setFocus(Qt::OtherFocusReason);
}

// The page: a frame 30 px from the sides and 15 px from top and bottom, with its column.
QVBoxLayout* build_exam_page(QWidget* portal, QFrame*& content) {
    auto* outer = new QVBoxLayout(portal);
    outer->setContentsMargins(30, 15, 30, 15);
    content = new QFrame(portal);
    content->setObjectName(QStringLiteral("exam_content"));
    content->setAccessibleName(QStringLiteral("Exam"));
    set_colours(content, QApplication::palette().color(QPalette::Window), QColor());
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

void QUELVO_PRO::show_exam_window() {
    // Every showing belongs to an exam in progress: a new set, or a return from the review.
    _exam_submitted = false;
    _bind_close_to_leave_exam();
    clear_widgets();
    _enter_full_screen();
    _setup_exam_background();
    auto* screen = new ExamScreen(*this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(screen);
    _exam_screen = screen;
    screen->build_header();
    _start_or_continue_clock();
    // A resumed exam without time left ends in its first tick: the results screen stands.
    if (_exam_submitted)
        return;
    screen->build_body();
    _apply_text_size();
    load_question(sitting_.current_question_index);
    update_nav_buttons();
    _journal_exam_shown();
    if (_walkthrough)
        _show_walkthrough_step(_walkthrough_step);
    // The replaced screen's widgets are deleted once this returns to the event loop; their
    // heap goes back to the system when the window stands (not before its first paint).
    QTimer::singleShot(FREED_HEAP_DELAY_MS, this, [] { return_freed_heap(); });
}

ExamScreen::ExamScreen(QUELVO_PRO& portal) : QWidget(&portal), portal_(portal) {
    setObjectName(QStringLiteral("exam_screen"));
}

void ExamScreen::build_header() {
    column_ = build_exam_page(this, content_);
    _add_exam_header();
}

void ExamScreen::build_body() {
    const int wrap = question_wrap_width(portal_.master);
    if (portal_.sitting().current_subject == REAL_EXAM)
        _add_real_exam_strip();
    _add_question_card(wrap);
    if (portal_._in_study())
        portal_._add_study_bar(content_, column_);
    const int count = portal_.sitting().question_count();
    _add_exam_nav_bar(count);
    _add_question_buttons(count);
    _bind_exam_keys();
}

// The close button, or Alt+F4, during a sitting: a slip of the hand must not end it unasked.
// The sitting is kept by the exam journal, so leaving loses nothing.
void QUELVO_PRO::_bind_close_to_leave_exam() {
    if (_in_study()) {
        _bind_close_to_leave_study();  // no sitting file to resume from
        return;
    }
    _bind_close_x_to([this] {
        if (!boxes().ask_yes_no(QStringLiteral("Leave Exam"),
                                QStringLiteral("Leave the exam? Your answers are kept and you can "
                                               "resume it next time.")) ||
            !master)
            return;
        // This runs inside the window's close event, where a second close() is ignored: the
        // window closes once that event is over.
        QTimer::singleShot(0, master, [window = master] {
            if (window)
                window->close_for_good();
        });
    });
}

// The main window goes full-screen, its layout settled at once.
void QUELVO_PRO::_enter_full_screen() {
    if (!master)
        return;
    const bool was_full_screen = master->isFullScreen();
    master->showFullScreen();
    // A window manager makes the window full screen some milliseconds later: the request goes
    // out now (not when this handler returns), so that it works on it while the exam's widgets
    // are built, and the window paints once, at its final size.
    send_window_requests();
    const QScreen* screen = master->screen();
    if (!was_full_screen && screen && master->size() != screen->geometry().size())
        hold_paints_until_resized(master, FULL_SCREEN_WAIT_MS);
    if (master->layout())
        master->layout()->activate();
}

// An attempt has one clock: a return from the review continues it, and only a new attempt (or a
// resumed sitting, from its time left) starts it.
void QUELVO_PRO::_start_or_continue_clock() {
    if (_in_study()) {
        _start_study_clock();  // no countdown: the time spent
        return;
    }
    if (std::exchange(_returning_to_exam, false) && sitting_._exam_deadline_ms)
        _resume_timer();
    else
        start_timer(_exam_start_seconds());
}

// 1. The header bar: student, subject, attempt, the clock and "Submit".
void ExamScreen::_add_exam_header() {
    auto* header = new QFrame(content_);
    header->setObjectName(QStringLiteral("exam_header"));
    set_colours(header, QColor(EXAM_NAV_BG), QColor());
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    header_row->addWidget(header_label(QStringLiteral("student_label"),
                                       QStringLiteral("Student: ") + portal_.student_name, header));
    // A long name gives way first: on a screen of 1000 pixels or more the subject keeps up to a
    // quarter of its width and the attempt number all of its text. (On a narrower screen every
    // header text may be cut, so that the bar still fits.)
    QLabel* subject_label = header_label(
        QStringLiteral("subject_label"),
        QStringLiteral("Subject: ") + portal_.sitting().current_subject.value_or(""), header);
    const QScreen* screen = portal_.master && portal_.master->screen()
                                ? portal_.master->screen()
                                : QGuiApplication::primaryScreen();
    const int screen_width = screen ? screen->geometry().width() : 1000;
    const bool wide = screen_width >= 1000;
    subject_label->setMinimumWidth(
        std::min(subject_label->sizeHint().width(), screen_width / (wide ? 4 : 8)));
    header_row->addWidget(subject_label);
    QLabel* attempt_label = header_label(
        QStringLiteral("attempt_label"),
        QStringLiteral("Attempt: %1").arg(portal_.sitting().current_attempt_number), header);
    if (wide)
        attempt_label->setMinimumWidth(attempt_label->sizeHint().width());
    header_row->addWidget(attempt_label);
    header_row->addStretch(1);
    timer_label = new QLabel(QStringLiteral("Time: 00:00:00"), header);
    timer_label->setObjectName(QStringLiteral("timer_label"));
    timer_label->setFont(BASE_FONT_BOLD());
    timer_label->setToolTip(QStringLiteral("Key T: time left"));
    // Not a Tab stop: the key T gives it the focus, to have the time read out.
    timer_label->setFocusPolicy(Qt::ClickFocus);
    set_text_colour(timer_label, QColor("yellow"));
    header_row->addWidget(timer_label);
    _add_hide_time_button(header, header_row);
    header_row->addSpacing(10);
    auto* submit = new QPushButton(QStringLiteral("Submit"), header);
    submit->setObjectName(QStringLiteral("submit_button"));
    submit->setFont(BASE_FONT());
    submit->setMinimumWidth(button_width(BASE_FONT(), 12));
    submit->setToolTip(QStringLiteral("Key S: submit"));
    connect(submit, &QPushButton::clicked, this, [this] { portal_.confirm_submit(); });
    auto* submit_box = new QVBoxLayout;
    submit_box->setContentsMargins(0, 10, 10, 10);
    submit_box->addWidget(submit);
    header_row->addLayout(submit_box);
    column_->addWidget(header);
}

// 2. The REAL EXAM summary strip with its marquee.
void ExamScreen::_add_real_exam_strip() {
    column_->addSpacing(4);
    auto* strip = new QFrame(content_);
    strip->setObjectName(QStringLiteral("real_exam_strip"));
    set_colours(strip, QColor(EXAM_NAV_BG), QColor());
    auto* strip_row = new QHBoxLayout(strip);
    strip_row->setContentsMargins(20, 0, 20, 0);
    auto* marquee = new QLabel(strip);
    marquee->setObjectName(QStringLiteral("real_exam_marquee"));
    marquee->setTextFormat(Qt::PlainText);
    marquee->setFont(QFont(QStringLiteral("Segoe UI"), 12, QFont::Bold));
    marquee->setAlignment(Qt::AlignCenter);
    set_text_colour(marquee, QColor("#E3F2FD"));
    marquee->setContentsMargins(0, 6, 0, 6);
    // A long line must not widen the window: it is cut at the strip's edges.
    marquee->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    strip_row->addWidget(marquee);
    column_->addWidget(strip);
    column_->addSpacing(8);
    portal_._start_real_exam_marquee(
        marquee, real_exam_summary(portal_.sitting().real_exam_general_subjects,
                                   portal_.sitting().real_exam_profession_subject));
}

// 3. The question card: number, text and the four option rows, scrolling when too tall.
void ExamScreen::_add_question_card(int wrap) {
    auto* card_row = new QHBoxLayout;
    card_row->setContentsMargins(40, 15, 40, 10);
    auto* card = new QFrame(content_);
    card->setObjectName(QStringLiteral("question_card"));
    set_colours(card, Qt::white, QColor());
    card->setFrameStyle(QFrame::Box | QFrame::Raised);  // a 2 px ridge
    card->setLineWidth(1);
    auto* card_box = new QVBoxLayout(card);
    card_box->setContentsMargins(45, 25, 45, 25);
    question_area = new QWidget(card);
    question_area->setObjectName(QStringLiteral("question_area"));
    set_colours(question_area, Qt::white, QColor());
    auto* area_box = new QVBoxLayout(question_area);
    area_box->setContentsMargins(0, 0, 0, 0);
    area_box->setSpacing(0);
    _add_question_labels(area_box, wrap);
    _add_option_rows(area_box, wrap);
    area_box->addSpacing(6);
    // The question and its options as tall as their texts need; on a screen too low for them
    // the card scrolls, so nothing of a long question or option is ever cut off.
    auto* card_scroll = new FittingScrollArea(card);
    card_scroll->setObjectName(QStringLiteral("question_scroll"));
    set_colours(card_scroll->viewport(), Qt::white, QColor());
    card_scroll->setWidget(question_area);
    card_box->addWidget(card_scroll);
    card_row->addWidget(card);
    column_->addLayout(card_row);
}

// The question's number and its text, `wrap` px wide at most.
void ExamScreen::_add_question_labels(QVBoxLayout* area_box, int wrap) {
    question_number_label = new WrapWidthLabel(question_area);
    question_number_label->setObjectName(QStringLiteral("question_number_label"));
    question_number_label->setFont(BASE_FONT_LARGE());
    question_number_label->setWordWrap(true);
    question_number_label->setMaximumWidth(wrap);
    area_box->addWidget(question_number_label);
    area_box->addSpacing(8);
    question_text_label = new WrapWidthLabel(question_area);
    question_text_label->setObjectName(QStringLiteral("question_text_label"));
    question_text_label->setTextFormat(
        Qt::PlainText);  // names and bank texts shown as typed, never as markup
    question_text_label->setFont(BASE_FONT_BOLD());
    set_text_colour(question_text_label, QColor("#1C2833"));
    question_text_label->setWordWrap(true);
    question_text_label->setMaximumWidth(wrap);
    // The question is where the focus goes on every move: a screen reader then speaks its
    // number and text (its accessible name, set with the text), and Tab goes on to the options.
    question_text_label->setFocusPolicy(Qt::StrongFocus);
    area_box->addWidget(question_text_label);
    area_box->addSpacing(20);
}

// The four option rows, one choice among them recorded as the answer.
void ExamScreen::_add_option_rows(QVBoxLayout* area_box, int wrap) {
    portal_.selected_option.clear();
    _option_group = new QButtonGroup(question_area);
    _option_group->setExclusive(true);
    option_rbs.clear();
    const QFont option_font(QStringLiteral("Segoe UI"), 12);
    static const char* const backgrounds[] = {"#EEF2FF", "#ECFEFF", "#FFF7ED", "#F0FDF4"};
    for (int i = 0; i < 4; ++i) {
        const QString letter = QString::fromLatin1(OPTION_LETTERS[i]);
        auto* radio = new OptionRow(question_area);
        radio->setObjectName(QStringLiteral("option_") + letter);
        radio->setFont(option_font);
        radio->setStyleSheet(option_style(backgrounds[i]));
        // A long option breaks into lines at the question text's width; the row grows.
        radio->set_wrap_width(wrap);
        radio->setToolTip(QStringLiteral("Key %1: choose option %1").arg(letter));
        _option_group->addButton(radio, i);
        area_box->addSpacing(i == 0 ? 6 : 12);
        area_box->addWidget(radio);
        option_rbs.emplace_back(radio);
    }
    // An option becomes chosen by a click, by Space, by a letter key or by an assistive tool
    // (whose "Toggle" action emits no click): the answer is recorded from the change itself,
    // once per change. Options set while a question is loaded are not choices.
    connect(_option_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || _loading_question || id < 0 || id >= 4)
            return;
        portal_.selected_option = QString::fromLatin1(OPTION_LETTERS[id]);
        // The focus ring marks the choice, not the row that had the focus before (a letter
        // key chooses without moving the focus).
        QAbstractButton* chosen = _option_group->button(id);
        if (chosen && qobject_cast<OptionRow*>(QApplication::focusWidget()))
            chosen->setFocus(Qt::OtherFocusReason);
        portal_.save_current_answer();
    });
}

// 4. The navigation bar: "Previous Page", "Next Page" and the attempted count.
void ExamScreen::_add_exam_nav_bar(int count) {
    column_->addSpacing(8);
    auto* bar_row = new QHBoxLayout;
    bar_row->setContentsMargins(20, 0, 20, 0);
    auto* bar = new QFrame(content_);
    bar->setObjectName(QStringLiteral("exam_nav_bar"));
    set_colours(bar, QColor(EXAM_NAV_BG), QColor());
    auto* bar_box = new QHBoxLayout(bar);
    bar_box->setContentsMargins(20, 8, 20, 8);
    bar_box->setSpacing(40);
    const int move_width = button_width(BASE_FONT(), 14);
    auto* previous = new QPushButton(QStringLiteral("Previous Page"), bar);
    previous->setObjectName(QStringLiteral("previous_button"));
    previous->setFont(BASE_FONT());
    previous->setMinimumWidth(move_width);
    previous->setToolTip(QStringLiteral("Key P (or Left, Up): previous question"));
    connect(previous, &QPushButton::clicked, this, [this] { portal_.prev_question(); });
    auto* next = new QPushButton(QStringLiteral("Next Page"), bar);
    next->setObjectName(QStringLiteral("next_button"));
    next->setFont(BASE_FONT());
    next->setMinimumWidth(move_width);
    next->setToolTip(QStringLiteral("Key N (or Right, Down): next question"));
    connect(next, &QPushButton::clicked, this, [this] { portal_.next_question(); });
    bar_box->addWidget(previous);
    bar_box->addWidget(next);
    _add_flag_button(bar, bar_box);
    _add_text_size_controls(bar, bar_box);
    bar_box->addStretch(1);
    attempted_label = new QLabel(attempted_text(0, count), bar);
    attempted_label->setObjectName(QStringLiteral("attempted_label"));
    attempted_label->setFont(BASE_FONT_BOLD());
    set_text_colour(attempted_label, Qt::white);
    bar_box->addWidget(attempted_label);
    bar_row->addWidget(bar);
    column_->addLayout(bar_row);
}

// 5. The numbered buttons, 25 to a row, in an area that gives up height first on a low screen.
void ExamScreen::_add_question_buttons(int count) {
    column_->addSpacing(10);
    auto* grid_area = new NumberGridArea(content_);
    grid_area->setObjectName(QStringLiteral("nav_buttons_scroll"));
    auto* holder = new QWidget(grid_area);
    auto* grid_row = new QHBoxLayout(holder);
    grid_row->setContentsMargins(0, 0, 0, 0);
    auto* grid_frame = new QWidget(holder);
    grid_frame->setObjectName(QStringLiteral("nav_buttons_frame"));
    grid_frame->setFont(BASE_FONT());
    nav_buttons_frame = grid_frame;
    auto* grid = new QGridLayout(grid_frame);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(GRID_SPACING);
    nav_buttons.clear();
    nav_buttons.reserve(count);
    _nav_button_states.assign(count, -1);
    const int number_width = button_width(BASE_FONT(), 3);
    for (int i = 0; i < count; ++i) {
        auto* button = new FlatButton(QString::number(i + 1), grid_frame);
        button->setMinimumWidth(number_width);
        connect(button, &QPushButton::clicked, this, [this, i] { portal_.go_to_question(i); });
        nav_buttons.emplace_back(button);
    }
    // 25 to a row; where 25 do not fit the width really available (a small screen), as many
    // as fit, so that every button stays on the screen.
    auto columns = std::make_shared<int>(0);
    const auto place_numbers = [this, grid, columns, number_width,
                                area = QPointer<QWidget>(content_),
                                bar = QPointer<QScrollBar>(grid_area->verticalScrollBar())] {
        if (!area || !bar)
            return;
        const int cell = number_width + grid->horizontalSpacing();
        // The room beside the area's scroll bar, whether it is shown or not.
        const int room = area->width() - 2 * 2 - 4 - bar->sizeHint().width();
        const int fit = std::clamp((room + grid->horizontalSpacing()) / std::max(1, cell), 1, 25);
        if (fit == *columns)
            return;
        place_in_rows(grid, nav_buttons, fit);
        *columns = fit;
    };
    *columns = 25;
    place_in_rows(grid, nav_buttons, 25);
    // The rows' own width never widens the window: it follows the width there is.
    grid_frame->setMinimumWidth(1);
    on_resize(content_, grid_frame, place_numbers);
    grid_row->addStretch(1);
    grid_row->addWidget(grid_frame);
    grid_row->addStretch(1);
    grid_area->setWidget(holder);
    column_->addWidget(grid_area);
    column_->addSpacing(15);
    column_->addStretch(1);

    // Worked out again whenever the window's size or a question's text changes the heights.
    const auto fit_grid = [column = column_, grid_area = QPointer<NumberGridArea>(grid_area),
                           content = QPointer<QWidget>(content_)] {
        if (grid_area && content)
            fit_number_rows(column, grid_area, content);
    };
    on_resize(content_, grid_area, fit_grid);
    new EventHook(content_, grid_area, QEvent::LayoutRequest, fit_grid);
}

void ExamScreen::_bind_exam_keys() {
    // Keys of the main window while this window is shown, whichever widget has the focus (a
    // focused button never takes them): the arrows and the keys of the national CBT centres,
    // A to D choosing an option as a click does, N and P moving, S starting the Submit road.
    // None acts while a box is open.
    auto* keys = new ScreenKeys(content_, portal_.master);
    auto when_free = [this](std::function<void()> action) {
        return [this, action = std::move(action)] {
            if (!portal_.boxes().any_open())
                action();
        };
    };
    keys->on(Qt::Key_Left, when_free([this] { portal_.prev_question(); }));
    keys->on(Qt::Key_Up, when_free([this] { portal_.prev_question(); }));
    keys->on(Qt::Key_P, when_free([this] { portal_.prev_question(); }));
    keys->on(Qt::Key_Right, when_free([this] { portal_.next_question(); }));
    keys->on(Qt::Key_Down, when_free([this] { portal_.next_question(); }));
    keys->on(Qt::Key_N, when_free([this] { portal_.next_question(); }));
    keys->on(Qt::Key_S, when_free([this] { portal_.confirm_submit(); }));
    keys->on(Qt::Key_F, when_free([this] { portal_.toggle_flag(); }));
    keys->on(Qt::Key_Escape, when_free([this] { portal_._skip_walkthrough(); }));
    keys->on(Qt::Key_T,
             when_free([this] { focus_time_left(timer_label, portal_.remaining_seconds()); }));
    for (int i = 0; i < 4; ++i) {
        keys->on(Qt::Key_A + i, when_free([this, i] {
                     const auto index = static_cast<std::size_t>(i);
                     if (index >= option_rbs.size() || !option_rbs[index] ||
                         !option_rbs[index]->isEnabled())
                         return;
                     // The focus goes with the choice: a screen reader confirms it ("B. …,
                     // selected"), and the ring marks the option chosen.
                     option_rbs[index]->click();
                     if (option_rbs[index])
                         option_rbs[index]->setFocus(Qt::OtherFocusReason);
                 }));
    }
}

void QUELVO_PRO::_start_real_exam_marquee(QLabel* label, const QString& text, int speed_ms) {
    if (text.isEmpty() || !label)
        return;
    const QString cycle = text + QStringLiteral("   ");
    const int step_ms = std::max(1, speed_ms);
    // The line moves one character per step of the steady clock since it started, however
    // late a tick comes: a slow event loop shows it where it should be, not behind.
    const qint64 started_ms = _monotonic_ms();
    // The steps are owned by the label: they end when the label is destroyed, and they stop
    // as soon as the label leaves the controller (a screen switch detaches it first).
    auto* step_timer = new QTimer(label);
    step_timer->setInterval(step_ms);
    QPointer<QLabel> target(label);
    auto step = [this, target, cycle, started_ms, step_ms, step_timer] {
        if (!target || !isAncestorOf(target)) {
            step_timer->stop();
            return;
        }
        const qint64 steps = std::max<qint64>(0, _monotonic_ms() - started_ms) / step_ms;
        const int p = static_cast<int>(steps % cycle.size());
        target->setText(cycle.mid(p) + cycle.left(p));
    };
    connect(step_timer, &QTimer::timeout, label, step);
    step();
    step_timer->start();
}

}  // namespace quelvo
