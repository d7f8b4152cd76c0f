#include "portal/calculator_window.h"

#include "portal/theme.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace quelvo {

namespace {

constexpr int KEY_WIDTH = 56;
constexpr int FRAMED_AFTER_MS = 100;

}  // namespace

CalculatorWindow::CalculatorWindow(QWidget* exam_window)
    : QWidget(exam_window, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("calculator_window"));
    setWindowTitle(QStringLiteral("Calculator"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window itself holds the focus, so that Enter is "=" and not a press of whichever key
    // button came first; Tab still reaches every button.
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    column->addLayout(build_display());
    // Made in the order Tab reaches them: the memory and clear keys, the operators, the digits
    // from 1 up with 0, ± and the point, then "=" and "Close".
    add_memory_and_clear_keys();
    add_operator_keys();
    add_digit_keys();
    QPushButton* equals = add_key(QStringLiteral("="), QStringLiteral("equals"),
                                  QStringLiteral("Equals"), 6, 0, &Calculator::equals);
    auto* close_button = new QPushButton(QStringLiteral("Close"), this);
    close_button->setObjectName(QStringLiteral("calc_close"));
    close_button->setFont(BASE_FONT());
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    column->addLayout(key_grid(equals, close_button));
    show_value();
}

// The display, a read-only text a screen reader reads with its value, with the memory mark
// before it.
QHBoxLayout* CalculatorWindow::build_display() {
    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("calculator_display"));
    display_->setAccessibleName(QStringLiteral("Calculator display"));
    display_->setReadOnly(true);
    display_->setAlignment(Qt::AlignRight);
    QFont big = BASE_FONT_LARGE();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    display_->setFont(big);
    display_->setFocusPolicy(Qt::NoFocus);
    display_->setMinimumWidth(
        display_->fontMetrics().horizontalAdvance(QStringLiteral("Cannot divide by zero")) + 24);
    memory_ = new QLabel(QStringLiteral("M"), this);
    memory_->setObjectName(QStringLiteral("calculator_memory"));
    memory_->setAccessibleName(QStringLiteral("Memory holds a number"));
    memory_->setFont(BASE_FONT_BOLD());
    auto* top = new QHBoxLayout;
    top->addWidget(memory_);
    top->addWidget(display_, 1);
    return top;
}

void CalculatorWindow::add_memory_and_clear_keys() {
    using C = Calculator;
    add_key(QStringLiteral("MC"), QStringLiteral("mc"), QStringLiteral("Memory clear"), 0, 0,
            &C::memory_clear);
    add_key(QStringLiteral("MR"), QStringLiteral("mr"), QStringLiteral("Memory recall"), 0, 1,
            &C::memory_recall);
    add_key(QStringLiteral("M+"), QStringLiteral("m_plus"), QStringLiteral("Memory add"), 0, 2,
            &C::memory_add);
    add_key(QStringLiteral("M\u2212"), QStringLiteral("m_minus"), QStringLiteral("Memory subtract"),
            0, 3, &C::memory_subtract);
    add_key(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("Clear"), 1, 0, &C::clear);
    add_key(QStringLiteral("CE"), QStringLiteral("ce"), QStringLiteral("Clear entry"), 1, 1,
            &C::clear_entry);
    add_key(QStringLiteral("%"), QStringLiteral("percent"), QStringLiteral("Percent"), 1, 2,
            &C::percent);
    add_key(QStringLiteral("\u221a"), QStringLiteral("sqrt"), QStringLiteral("Square root"), 1, 3,
            &C::square_root);
}

// ÷, ×, − and + down the right-hand column.
void CalculatorWindow::add_operator_keys() {
    const struct {
        const char16_t* text;
        const char* name;
        const char* spoken;
        Calculator::Operator op;
        int row;
    } operators[] = {{u"\u00f7", "divide", "Divide", Calculator::Operator::Divide, 2},
                     {u"\u00d7", "multiply", "Multiply", Calculator::Operator::Multiply, 3},
                     {u"\u2212", "minus", "Minus", Calculator::Operator::Subtract, 4},
                     {u"+", "plus", "Plus", Calculator::Operator::Add, 5}};
    for (const auto& key : operators) {
        QPushButton* button = add_key(QString::fromUtf16(key.text), QString::fromLatin1(key.name),
                                      QString::fromLatin1(key.spoken), key.row, 3, nullptr);
        connect(button, &QPushButton::clicked, this, [this, op = key.op] { press_operator(op); });
    }
}

// 7 8 9 over 4 5 6 over 1 2 3, then ± 0 . in the bottom row.
void CalculatorWindow::add_digit_keys() {
    for (int digit = 1; digit <= 9; ++digit) {
        QPushButton* button = add_key(QString::number(digit), QString::number(digit), QString(),
                                      2 + (9 - digit) / 3, (digit - 1) % 3, nullptr);
        connect(button, &QPushButton::clicked, this, [this, digit] { press_digit(digit); });
    }
    QPushButton* zero = add_key(QStringLiteral("0"), QStringLiteral("0"), QString(), 5, 1, nullptr);
    connect(zero, &QPushButton::clicked, this, [this] { press_digit(0); });
    add_key(QStringLiteral("\u00b1"), QStringLiteral("sign"), QStringLiteral("Change sign"), 5, 0,
            &Calculator::negate);
    add_key(QStringLiteral("."), QStringLiteral("point"), QStringLiteral("Decimal point"), 5, 2,
            &Calculator::point);
}

// Every key at the cell add_key gave it; "=" across three columns of the last row, "Close"
// in its fourth.
QGridLayout* CalculatorWindow::key_grid(QPushButton* equals, QPushButton* close_button) {
    auto* keys = new QGridLayout;
    keys->setSpacing(4);
    keys->addWidget(equals, 6, 0, 1, 3);
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button != close_button && button != equals) {
            const int index = button->property("grid_row").toInt();
            keys->addWidget(button, index, button->property("grid_column").toInt());
        }
    }
    keys->addWidget(close_button, 6, 3);
    return keys;
}

bool CalculatorWindow::event(QEvent* event) {
    // The exam window's key shortcuts reach into this tool window of it: the keys typed here
    // are claimed before they are matched, so that they never answer a question. Keys held
    // with Ctrl, Alt or Meta stay free for the application.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

QPushButton* CalculatorWindow::add_key(const QString& text, const QString& name,
                                       const QString& spoken, int row, int column,
                                       void (Calculator::*action)()) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QStringLiteral("calc_") + name);
    button->setFont(BASE_FONT_BOLD());
    button->setMinimumWidth(KEY_WIDTH);
    // Reached by Tab, never taken by a click: the keys stay with the window.
    button->setFocusPolicy(Qt::TabFocus);
    if (!spoken.isEmpty())
        button->setAccessibleName(spoken);
    button->setProperty("grid_row", row);
    button->setProperty("grid_column", column);
    if (action)
        connect(button, &QPushButton::clicked, this, [this, action] { press(action); });
    return button;
}

QString CalculatorWindow::display_text() const {
    return display_->text();
}

void CalculatorWindow::press(void (Calculator::*action)()) {
    (calculator_.*action)();
    show_value();
}

void CalculatorWindow::press_digit(int digit) {
    calculator_.digit(digit);
    show_value();
}

void CalculatorWindow::press_operator(Calculator::Operator op) {
    calculator_.op(op);
    show_value();
}

void CalculatorWindow::show_value() {
    display_->setText(calculator_.display());
    memory_->setVisible(calculator_.has_memory());
    // A screen reader hears the new value as the display's text changes.
    display_->setAccessibleDescription(calculator_.display());
}

void CalculatorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::ActiveWindowFocusReason);
    // The window manager adds the frame once the window is shown: the first place is checked
    // against the screen then.
    if (!std::exchange(placed_, true))
        QTimer::singleShot(FRAMED_AFTER_MS, this, [this] { keep_on_screen(); });
}

void CalculatorWindow::keep_on_screen() {
    const QScreen* shown_on = screen();
    if (!shown_on)
        return;
    const QRect room = shown_on->availableGeometry();
    const QRect frame = frameGeometry();
    const int dx = std::max(room.left() - frame.left(), std::min(0, room.right() - frame.right()));
    const int dy = std::max(room.top() - frame.top(), std::min(0, room.bottom() - frame.bottom()));
    if (dx != 0 || dy != 0)
        move(pos() + QPoint(dx, dy));
}

void CalculatorWindow::keyPressEvent(QKeyEvent* event) {
    using C = Calculator;
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        press_digit(key - Qt::Key_0);
    } else if (key == Qt::Key_Period || key == Qt::Key_Comma) {
        press(&C::point);
    } else if (key == Qt::Key_Plus) {
        press_operator(C::Operator::Add);
    } else if (key == Qt::Key_Minus) {
        press_operator(C::Operator::Subtract);
    } else if (key == Qt::Key_Asterisk || key == Qt::Key_X) {
        press_operator(C::Operator::Multiply);
    } else if (key == Qt::Key_Slash) {
        press_operator(C::Operator::Divide);
    } else if (key == Qt::Key_Percent) {
        press(&C::percent);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Equal) {
        press(&C::equals);
    } else if (key == Qt::Key_Backspace) {
        press(&C::backspace);
    } else if (key == Qt::Key_Delete) {
        press(&C::clear_entry);
    } else if (key == Qt::Key_Escape) {
        close();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace quelvo
