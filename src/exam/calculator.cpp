/*
 * Evaluates key presses from left to right as a small state machine. Typed digits gather as text
 * in entry_, and current() reads them as a number or falls back to the last result. An operator
 * keeps its left operand in accumulator_ until the next operator or equals() applies it, with
 * operand_given_ telling whether a right operand has arrived. Results pass through show(), which
 * keeps them at full precision or enters the error state. There the arithmetic keys do nothing
 * until clearing, typing or recalling the memory resets it.
 */
#include "exam/calculator.h"

#include <iomanip>
#include <sstream>

namespace quelvo {

namespace {

using Decimal = boost::multiprecision::number<boost::multiprecision::cpp_dec_float<40>>;

int digit_count(const QString& text) {
    int count = 0;
    for (const QChar c : text)
        count += c.isDigit() ? 1 : 0;
    return count;
}

// The value rounded to at most 12 digits in all, without trailing zeros; "" when it needs
// more than 12 digits before the point.
QString rounded_text(const Decimal& value) {
    const Decimal size = abs(value);
    if (size >= Decimal("1e12"))
        return {};
    int whole_digits = 1;
    for (Decimal ten = 10; size >= ten && whole_digits < Calculator::DIGITS; ten *= 10)
        ++whole_digits;
    std::ostringstream out;
    // Digits before the point use up part of the 12: 1234.5 has four, which leaves eight decimals
    // before the zeros are trimmed.
    out << std::fixed << std::setprecision(Calculator::DIGITS - whole_digits) << value;
    QString text = QString::fromStdString(out.str());
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // Rounding may carry into a 13th digit (999999999999.7).
    if (digit_count(text) > Calculator::DIGITS)
        return {};
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

}  // namespace

Calculator::Decimal Calculator::current() const {
    if (entry_.isEmpty())
        return value_;
    QString text = entry_;
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return Decimal(text.toStdString());
}

void Calculator::show(const Decimal& value) {
    entry_.clear();
    // The value goes on with all its 40 digits; only the display rounds, so 1 ÷ 3 × 3 shows 1.
    const QString text = rounded_text(value);
    if (text.isEmpty()) {
        error_ = OVERFLOW_TEXT;
        value_ = 0;
        return;
    }
    value_ = value;
}

void Calculator::start_entry() {
    // A number typed after an error starts afresh.
    if (has_error())
        clear();
    // Starting from "0" lets a point pressed first read "0." instead of a bare point.
    if (entry_.isEmpty())
        entry_ = QStringLiteral("0");
    operand_given_ = true;
}

void Calculator::digit(int value) {
    if (value < 0 || value > 9)
        return;
    start_entry();
    if (digit_count(entry_) >= DIGITS)
        return;
    // A lone zero gives way to the typed digit, so 0 then 7 reads 7, and -0 then 7 reads -7.
    if (entry_ == QLatin1String("0"))
        entry_.clear();
    else if (entry_ == QLatin1String("-0"))
        entry_ = QStringLiteral("-");
    entry_ += QChar(u'0' + value);
}

void Calculator::point() {
    start_entry();
    if (entry_.contains(QLatin1Char('.')) || digit_count(entry_) >= DIGITS)
        return;
    entry_ += QLatin1Char('.');
}

void Calculator::op(Operator next) {
    if (has_error())
        return;
    // In 2 + 3 × the sum is worked out first, and 5 becomes the left operand of ×. When no operand
    // followed the pending operator, the new press only replaces it.
    if (pending_ != Operator::None && operand_given_) {
        equals();
        if (has_error())
            return;
    } else if (pending_ == Operator::None) {
        accumulator_ = current();
    }
    entry_.clear();
    value_ = accumulator_;
    pending_ = next;
    operand_given_ = false;
}

void Calculator::equals() {
    if (has_error() || pending_ == Operator::None) {
        if (!has_error())
            show(current());
        return;
    }
    // Without a right operand the left one serves twice, so 5 + = gives 10.
    const Decimal right = operand_given_ ? current() : accumulator_;
    Decimal result = accumulator_;
    switch (pending_) {
        case Operator::Add:
            result += right;
            break;
        case Operator::Subtract:
            result -= right;
            break;
        case Operator::Multiply:
            result *= right;
            break;
        case Operator::Divide:
            if (right == 0) {
                // clear() empties error_ too, so the message has to be set after it.
                clear();
                error_ = DIVIDE_BY_ZERO;
                return;
            }
            result /= right;
            break;
        case Operator::None:
            break;
    }
    pending_ = Operator::None;
    operand_given_ = false;
    show(result);
    // Taken from value_ and not from result, because show() resets value_ to 0 on an overflow.
    accumulator_ = value_;
}

void Calculator::percent() {
    if (has_error())
        return;
    const Decimal part = current() / 100;
    const bool of_total = pending_ == Operator::Add || pending_ == Operator::Subtract;
    // 200 + 10 % puts 20 in place of the 10, so equals() gives 220; after × or ÷ the 10 becomes
    // 0.1.
    show(of_total ? accumulator_ * part : part);
    operand_given_ = true;
}

void Calculator::square_root() {
    if (has_error())
        return;
    const Decimal value = current();
    if (value < 0) {
        clear();
        error_ = INVALID_INPUT;
        return;
    }
    show(sqrt(value));
    operand_given_ = true;
}

void Calculator::negate() {
    if (has_error())
        return;
    // A number being typed only has its sign flipped as text, so more digits can follow; a result
    // is negated as a value.
    if (!entry_.isEmpty()) {
        entry_ = entry_.startsWith(QLatin1Char('-')) ? entry_.mid(1) : QLatin1Char('-') + entry_;
        return;
    }
    show(-value_);
    operand_given_ = true;
}

void Calculator::clear() {
    accumulator_ = 0;
    value_ = 0;
    pending_ = Operator::None;
    entry_.clear();
    operand_given_ = false;
    error_.clear();
}

void Calculator::clear_entry() {
    if (has_error()) {
        clear();
        return;
    }
    entry_.clear();
    value_ = 0;
    // With an operator pending, the cleared entry counts as a typed 0: 5, +, CE, = gives 5, where
    // 5 + = would give 10.
    operand_given_ = pending_ != Operator::None;
}

void Calculator::backspace() {
    if (has_error() || entry_.isEmpty())
        return;
    entry_.chop(1);
    // Deleting the last digit of "-5" leaves a lone sign, which current() could not read as a
    // number.
    if (entry_.isEmpty() || entry_ == QLatin1String("-"))
        entry_ = QStringLiteral("0");
}

void Calculator::memory_add() {
    if (has_error())
        return;
    memory_ += current();
    // Showing the value ends the entry, so the next digit starts a new number instead of extending
    // this one.
    show(current());
}

void Calculator::memory_subtract() {
    if (has_error())
        return;
    memory_ -= current();
    show(current());
}

void Calculator::memory_recall() {
    if (has_error())
        clear();
    show(memory_);
    operand_given_ = true;
}

void Calculator::memory_clear() {
    memory_ = 0;
}

QString Calculator::display() const {
    if (has_error())
        return error_;
    if (!entry_.isEmpty())
        return entry_;
    return rounded_text(value_);
}

}  // namespace quelvo
