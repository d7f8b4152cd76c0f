// The exam screen's own tools, as the national CBT screens have them: a flag that marks a
// question for review, a clock the student can hide until the last five minutes, the text size
// of the question and its options (kept for the student), and the calculator window.

#include "portal/calculator_window.h"
#include "portal/exam_screen.h"
#include "portal/student_portal.h"
#include "records/progress_client.h"
#include "widgets/option_row.h"
#include "widgets/widget_colours.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace quelvo {

namespace {

// The clock can be hidden until this many seconds are left; then it shows with the warning.
constexpr int CLOCK_HIDDEN_UNTIL = 300;
constexpr int TEXT_SIZE_MIN = 100;
constexpr int TEXT_SIZE_MAX = 200;
constexpr int TEXT_SIZE_STEP = 25;

int valid_text_size(int percent) {
    const int step = (percent - TEXT_SIZE_MIN) / TEXT_SIZE_STEP * TEXT_SIZE_STEP + TEXT_SIZE_MIN;
    return std::clamp(step, TEXT_SIZE_MIN, TEXT_SIZE_MAX);
}

// Screens of 1000 pixels or more show every tool whole; a narrower one (below what students
// have) squeezes them rather than push the bars past its edge.
bool roomy(const QWidget* window) {
    const QScreen* screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return !screen || screen->geometry().width() >= 1000;
}

// A tool button as wide as its text (not the style's least button width), so that the bar
// still fits a 1024-pixel screen.
QPushButton* tool_button(const QString& text, const QString& name, QWidget* bar) {
    auto* button = new QPushButton(text, bar);
    button->setObjectName(name);
    button->setFont(BASE_FONT());
    button->setMinimumWidth(
        roomy(bar->window()) ? QFontMetrics(button->font()).horizontalAdvance(text) + 16 : 1);
    return button;
}

}  // namespace

void QUELVO_PRO::toggle_flag() {
    if (_exam_submitted || !sitting_.current_question())
        return;
    sitting_.toggle_flag(sitting_.current_question_index);
    _show_flag_state();
    update_nav_buttons();
}

void QUELVO_PRO::_show_flag_state() {
    if (_exam_screen && _exam_screen->flag_button)
        _exam_screen->flag_button->setChecked(sitting_.is_flagged(sitting_.current_question_index));
}

void ExamScreen::_add_flag_button(QWidget* bar, QLayout* row) {
    QPushButton* flag = tool_button(QStringLiteral("Flag"), QStringLiteral("flag_button"), bar);
    flag->setCheckable(true);
    flag->setToolTip(QStringLiteral("Key F: flag this question for review"));
    // The button shows the current question's flag; a click (or Space) turns it over.
    connect(flag, &QPushButton::clicked, this, [this] { portal_.toggle_flag(); });
    flag_button = flag;
    // Beside "Next Page", closer than the bar's wide spacing.
    if (auto* line = qobject_cast<QBoxLayout*>(row))
        line->addSpacing(10 - line->spacing());
    row->addWidget(flag);
}

void ExamScreen::_add_hide_time_button(QWidget* header, QLayout* row) {
    time_hidden_label = new QLabel(QStringLiteral("Time hidden"), header);
    time_hidden_label->setObjectName(QStringLiteral("time_hidden_label"));
    time_hidden_label->setFont(BASE_FONT_BOLD());
    set_text_colour(time_hidden_label, QColor("#CBD5E1"));
    time_hidden_label->hide();
    row->addWidget(time_hidden_label);
    auto* box = new QVBoxLayout;
    box->setContentsMargins(6, 10, 0, 10);
    // As wide as the longer of its two texts, so that the bar does not move when it changes.
    hide_time_button =
        tool_button(QStringLiteral("Show Time"), QStringLiteral("hide_time_button"), header);
    hide_time_button->setText(QStringLiteral("Hide Time"));
    connect(hide_time_button, &QPushButton::clicked, this,
            [this] { portal_.toggle_time_hidden(); });
    box->addWidget(hide_time_button);
    if (auto* line = qobject_cast<QBoxLayout*>(row))
        line->addLayout(box);
    portal_._show_time_hidden_state(portal_.remaining_seconds());
}

void QUELVO_PRO::toggle_time_hidden() {
    _time_hidden = !_time_hidden;
    _show_time_hidden_state(remaining_seconds());
}

// Only the display hides: the countdown, its warning and the time-up go on. In the last five
// minutes the clock is shown whatever the student chose, and cannot be hidden again.
void QUELVO_PRO::_show_time_hidden_state(std::optional<int> left) {
    const bool last_minutes = left && *left <= CLOCK_HIDDEN_UNTIL;
    if (last_minutes)
        _time_hidden = false;
    ExamScreen* screen = _exam_screen;
    if (!screen)
        return;
    if (screen->timer_label)
        screen->timer_label->setVisible(!_time_hidden);
    if (screen->time_hidden_label)
        screen->time_hidden_label->setVisible(_time_hidden);
    if (screen->hide_time_button) {
        screen->hide_time_button->setText(_time_hidden ? QStringLiteral("Show Time")
                                                       : QStringLiteral("Hide Time"));
        screen->hide_time_button->setEnabled(!last_minutes);
    }
}

}  // namespace quelvo

namespace quelvo {

QFont QUELVO_PRO::_scaled_font(const QFont& font) const {
    QFont scaled = font;
    scaled.setPointSizeF(font.pointSizeF() * text_size_percent / 100.0);
    return scaled;
}

// In the navigation bar after Flag: the header has no room left on a 1024-pixel screen.
void ExamScreen::_add_text_size_controls(QWidget* bar, QLayout* row) {
    auto* line = qobject_cast<QBoxLayout*>(row);
    if (!line)
        return;
    auto* box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    auto* smaller = tool_button(QStringLiteral("A\u2212"), QStringLiteral("smaller_text"), bar);
    smaller->setAccessibleName(QStringLiteral("Smaller text"));
    smaller->setToolTip(QStringLiteral("Ctrl+minus: smaller text (Ctrl+0: normal size)"));
    connect(smaller, &QPushButton::clicked, this,
            [this] { portal_.set_text_size(portal_.text_size_percent - TEXT_SIZE_STEP); });
    auto* larger = tool_button(QStringLiteral("A+"), QStringLiteral("larger_text"), bar);
    larger->setAccessibleName(QStringLiteral("Larger text"));
    larger->setToolTip(QStringLiteral("Ctrl+plus: larger text (Ctrl+0: normal size)"));
    connect(larger, &QPushButton::clicked, this,
            [this] { portal_.set_text_size(portal_.text_size_percent + TEXT_SIZE_STEP); });
    auto* calculator =
        tool_button(QStringLiteral("Calculator"), QStringLiteral("calculator_button"), bar);
    calculator->setToolTip(QStringLiteral("An on-screen calculator"));
    connect(calculator, &QPushButton::clicked, this, [this] { portal_.open_calculator(); });
    box->addWidget(smaller);
    box->addWidget(larger);
    box->addSpacing(10);
    box->addWidget(calculator);
    line->addSpacing(20 - line->spacing());
    line->addLayout(box);
    // Ctrl+plus (with or without Shift, as keyboards have it), Ctrl+minus and Ctrl+0.
    const auto bind = [this, bar](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, bar);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    const auto grow = [this] { portal_.set_text_size(portal_.text_size_percent + TEXT_SIZE_STEP); };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Plus), grow);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Equal), grow);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), grow);
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus),
         [this] { portal_.set_text_size(portal_.text_size_percent - TEXT_SIZE_STEP); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { portal_.set_text_size(TEXT_SIZE_MIN); });
}

void QUELVO_PRO::set_text_size(int percent) {
    const int size = valid_text_size(percent);
    _text_size_chosen = true;
    if (size == text_size_percent)
        return;
    text_size_percent = size;
    _apply_text_size();
    _progress_client()->set_text_size(student_name, size);
}

// The question's number, text and options at the student's size; the card scrolls when they
// no longer fit.
void QUELVO_PRO::_apply_text_size() {
    ExamScreen* screen = _exam_screen;
    if (!screen)
        return;
    if (screen->question_number_label)
        screen->question_number_label->setFont(_scaled_font(BASE_FONT_LARGE()));
    if (screen->question_text_label)
        screen->question_text_label->setFont(_scaled_font(BASE_FONT_BOLD()));
    for (const auto& option : screen->option_rbs) {
        if (option)
            option->setFont(_scaled_font(BASE_FONT()));
    }
    if (screen->question_area) {
        const QWidget* page = screen->question_area->window();
        if (auto* smaller = page->findChild<QPushButton*>(QStringLiteral("smaller_text")))
            smaller->setEnabled(text_size_percent > TEXT_SIZE_MIN);
        if (auto* larger = page->findChild<QPushButton*>(QStringLiteral("larger_text")))
            larger->setEnabled(text_size_percent < TEXT_SIZE_MAX);
    }
}

void QUELVO_PRO::_load_student_settings() {
    text_size_percent = TEXT_SIZE_MIN;
    _text_size_chosen = false;
    _progress_client()->text_size(student_name, this,
                                  [this, student = student_name](std::optional<int> percent) {
                                      if (!percent || student != student_name || _text_size_chosen)
                                          return;
                                      text_size_percent = valid_text_size(*percent);
                                      _apply_text_size();
                                  });
}

}  // namespace quelvo

namespace quelvo {

void QUELVO_PRO::open_calculator() {
    if (!calculator_window && master) {
        auto* window = new CalculatorWindow(master);
        window->adjustSize();
        // The first time at the top right of the exam window, clear of the question; later
        // where the student left it.
        const QRect exam = master->geometry();
        QPoint at(exam.right() - window->frameGeometry().width() - 40, exam.top() + 90);
        if (const QScreen* screen = master->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(
                std::clamp(at.x(), room.left(),
                           std::max(room.left(), room.right() - window->frameGeometry().width())));
            at.setY(
                std::clamp(at.y(), room.top(),
                           std::max(room.top(), room.bottom() - window->frameGeometry().height())));
        }
        window->move(at);
        calculator_window = window;
    }
    if (!calculator_window)
        return;
    calculator_window->show();
    calculator_window->raise();
    calculator_window->activateWindow();
}

}  // namespace quelvo
