// The calculator's arithmetic and display, key by key: decimal results, the 12-digit display,
// percent, square root, memory, corrections, and the words shown for errors.
#include "exam/calculator.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// Presses the keys of `script`, separated by spaces; a number is typed digit by digit.
QString run(Calculator& calc, const QString& script) {
    using Op = Calculator::Operator;
    // Empty parts are skipped, so an empty script presses nothing and returns the display as it
    // stands. The state lives in the calculator, and a second call carries on where the first
    // stopped.
    for (const QString& key : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (key == QLatin1String("+"))
            calc.op(Op::Add);
        else if (key == QLatin1String("-"))
            calc.op(Op::Subtract);
        else if (key == QLatin1String("*"))
            calc.op(Op::Multiply);
        else if (key == QLatin1String("/"))
            calc.op(Op::Divide);
        else if (key == QLatin1String("="))
            calc.equals();
        else if (key == QLatin1String("%"))
            calc.percent();
        else if (key == QLatin1String("sqrt"))
            calc.square_root();
        else if (key == QLatin1String("+/-"))
            calc.negate();
        else if (key == QLatin1String("C"))
            calc.clear();
        else if (key == QLatin1String("CE"))
            calc.clear_entry();
        else if (key == QLatin1String("BS"))
            calc.backspace();
        else if (key == QLatin1String("M+"))
            calc.memory_add();
        else if (key == QLatin1String("M-"))
            calc.memory_subtract();
        else if (key == QLatin1String("MR"))
            calc.memory_recall();
        else if (key == QLatin1String("MC"))
            calc.memory_clear();
        else
            for (const QChar c : key) {
                // "0.5" arrives here as digit 0, the point and digit 5. Key names have to match
                // one of the words above exactly, since the letters of any other word would reach
                // digit() as -1.
                if (c == QLatin1Char('.'))
                    calc.point();
                else
                    calc.digit(c.digitValue());
            }
    }
    return calc.display();
}

struct Case {
    const char* keys;
    const char* shown;
};

// Each case named by its keys in the test's name.
void PrintTo(const Case& c, std::ostream* out) {
    *out << '"' << c.keys << '"';
}

class CalculatorCases : public ::testing::TestWithParam<Case> {};

// The display is converted to std::string so that the comparison is by text and a failure prints
// it readably.
TEST_P(CalculatorCases, ShowsWhatADeskCalculatorShows) {
    Calculator calc;
    EXPECT_EQ(run(calc, QString::fromUtf8(GetParam().keys)).toStdString(), GetParam().shown)
        << GetParam().keys;
}

// Operators work from left to right, so 2 + 3 * 4 gives 20, and a second operator replaces the
// first, so 5 + - 2 gives 3. After + or - a percentage is taken of the first number: 10 % of 200
// is 20, hence 220; after * it is a plain fraction, 80 * 0.5 = 40. A result keeps more digits than
// it shows: 1 / 3 * 3 gives 1, not 0.99999999999. The zero before the point counts among the 12
// digits, and 999999999999 + 1 needs a thirteenth, so it overflows.
INSTANTIATE_TEST_SUITE_P(
    Keys, CalculatorCases,
    ::testing::Values(Case{"", "0"}, Case{"0.1 + 0.2 =", "0.3"}, Case{"1 / 3 * 3 =", "1"},
                      Case{"1 / 3 =", "0.33333333333"}, Case{"2 / 3 =", "0.66666666667"},
                      Case{"7 / 0 =", "Cannot divide by zero"}, Case{"7 / 0 = 5 + 1 =", "6"},
                      Case{"99999999999 * 99 =", "Overflow"},
                      Case{"999999999999 + 1 =", "Overflow"},
                      Case{"999999999999 + 0 =", "999999999999"},
                      Case{"1234567890123", "123456789012"}, Case{"2 sqrt", "1.41421356237"},
                      Case{"2 sqrt * 2 sqrt =", "2"}, Case{"9 +/- sqrt", "Invalid input"},
                      Case{"50 %", "0.5"}, Case{"200 + 10 % =", "220"}, Case{"200 - 10 % =", "180"},
                      Case{"80 * 50 % =", "40"}, Case{"2 + 3 * 4 =", "20"}, Case{"5 + =", "10"},
                      Case{"5 + - 2 =", "3"}, Case{"5 +/-", "-5"}, Case{"0.5 +/- + 1 =", "0.5"},
                      Case{"12 M+ 3 M+ C MR", "15"}, Case{"12 M+ 5 M- MC MR", "0"},
                      Case{"10 M+ C 2 * MR =", "20"}, Case{"123 BS BS", "1"}, Case{"7 BS", "0"},
                      Case{"9 + 8 CE 1 =", "10"}, Case{"9 + 8 C", "0"}, Case{"1..2", "1.2"},
                      Case{"007", "7"}, Case{"0.1 * 0.1 =", "0.01"}, Case{"1 - 0.9 =", "0.1"},
                      Case{"0.000000000001 =", "0"}, Case{"5 / 0 *", "Cannot divide by zero"}));

TEST(Calculator, AnErrorStandsUntilANewNumberOrAClear) {
    Calculator calc;
    run(calc, QStringLiteral("1 / 0 ="));
    EXPECT_TRUE(calc.has_error());
    // None of these keys may change or hide the error, nor start a calculation from it.
    run(calc, QStringLiteral("+ % sqrt +/- BS"));
    EXPECT_EQ(calc.display(), Calculator::DIVIDE_BY_ZERO);
    // CE alone is enough to end the error and return the display to 0; a full C is not needed.
    run(calc, QStringLiteral("CE"));
    EXPECT_FALSE(calc.has_error());
    EXPECT_EQ(calc.display(), QStringLiteral("0"));
    // The memory outlives an overflow.
    run(calc, QStringLiteral("4 M+ 999999999999 * 9 ="));
    EXPECT_EQ(calc.display(), Calculator::OVERFLOW_TEXT);
    EXPECT_TRUE(calc.has_memory());
    // Recalling the memory counts as entering a new number, so it replaces the error without a
    // clear first.
    EXPECT_EQ(run(calc, QStringLiteral("MR")), QStringLiteral("4"));
}

}  // namespace
}  // namespace quelvo
