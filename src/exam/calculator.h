#pragma once

// The exam window's pocket calculator, without any widget: keys in, a 12-digit display out.
//
// Numbers are decimal (Boost.Multiprecision's cpp_dec_float), so 0.1 + 0.2 is 0.3 and
// 1 ÷ 3 × 3 is 1, as on a desk calculator. The values are kept to 40 digits and shown rounded
// to 12; a result that needs more than 12 digits before the point is an overflow. Operators
// work left to right as they are pressed (2 + 3 × 4 = 20). Percent works as on a desk
// calculator: a + b % adds b % of a, a × b % multiplies by b / 100, b % alone is b / 100.

#include <QString>

#include <boost/multiprecision/cpp_dec_float.hpp>

namespace quelvo {

class Calculator {
  public:
    static constexpr int DIGITS = 12;
    enum class Operator { None, Add, Subtract, Multiply, Divide };

    static inline const QString DIVIDE_BY_ZERO = QStringLiteral("Cannot divide by zero");
    static inline const QString OVERFLOW_TEXT = QStringLiteral("Overflow");
    static inline const QString INVALID_INPUT = QStringLiteral("Invalid input");

    void digit(int value);  // 0 to 9
    void point();
    void op(Operator next);
    void equals();
    void percent();
    void square_root();
    void negate();
    void clear();        // C: everything but the memory
    void clear_entry();  // CE: the number being entered
    void backspace();
    void memory_add();
    void memory_subtract();
    void memory_recall();
    void memory_clear();

    // What the display shows: the number being entered as typed, a result rounded to 12
    // digits without trailing zeros, or the error's words.
    QString display() const;
    bool has_error() const { return !error_.isEmpty(); }
    bool has_memory() const { return memory_ != 0; }
    Operator pending() const { return pending_; }

  private:
    using Decimal = boost::multiprecision::number<boost::multiprecision::cpp_dec_float<40>>;

    Decimal current() const;
    void show(const Decimal& value);  // a result: shown, or an overflow
    void start_entry();               // a number is being typed (after an error: afresh)

    Decimal accumulator_ = 0;
    Decimal value_ = 0;  // the value shown when no number is being entered
    Operator pending_ = Operator::None;
    QString entry_;               // the number being typed, "" when none
    bool operand_given_ = false;  // a number was entered or recalled since the operator
    Decimal memory_ = 0;
    QString error_;
};

}  // namespace quelvo
