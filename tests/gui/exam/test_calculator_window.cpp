// The exam's calculator through the window system: opened from the exam window, driven by
// keys and by clicks on a table of cases, its keys never answering a question while it has
// the focus, closed by Esc and opened again where it was.
#include "exam_helpers.h"
#include "tests/support/offscreen_screen.h"
#include "tests/support/window_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// The pointer is read after the click, since the click is what shows the window. Both the first
// opening and a reopening go through here.
QWidget* open_calculator(QUELVO_PRO* p) {
    click_through_window(find<QPushButton>(p, QStringLiteral("calculator_button")));
    return p->calculator_window;
}

QString shown(QWidget* calculator) {
    return find<QLineEdit>(calculator, QStringLiteral("calculator_display"))->text();
}

// Keys as typed on a keyboard, one character each: '*' and '/' for × and ÷, a line break for
// Enter, '<' for Backspace.
void type_keys(QWidget* calculator, const QString& keys) {
    // Characters without a special case, such as '=' and '%', are typed as they are, so a row can
    // end a sum with either '=' or a line break.
    for (const QChar c : keys) {
        if (c == QLatin1Char('\n'))
            key_through_window(calculator, Qt::Key_Return);
        else if (c == QLatin1Char('<'))
            key_through_window(calculator, Qt::Key_Backspace);
        else
            type_through_window(calculator, QString(c));
    }
}

// Names are the object names without their prefix: "sqrt" presses the button called "calc_sqrt".
void click_keys(QWidget* calculator, const QStringList& names) {
    for (const QString& name : names)
        click_through_window(find<QPushButton>(calculator, QStringLiteral("calc_") + name));
}

}  // namespace

class TestCalculatorWindow : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void keys_data();
    void keys();
    void clicks_data();
    void clicks();
    void keys_never_answer_while_it_has_the_focus();
    void esc_closes_and_it_opens_where_it_was();

  private:
    // Owns the portal that the test works on. calculator_ is only borrowed from that portal and
    // must not be used once the fixture is gone.
    std::unique_ptr<PortalFixture> fixture_;
    QWidget* calculator_ = nullptr;
};

// Qt Test runs this before each test function and each table row, so every case starts with an
// unanswered exam and a newly opened calculator.
void TestCalculatorWindow::init() {
    fixture_ = std::make_unique<PortalFixture>();
    QUELVO_PRO* p = fixture_->portal();
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    settle();
    calculator_ = open_calculator(p);
    QVERIFY(calculator_ && calculator_->isVisible());
    QCOMPARE(calculator_->windowTitle(), QStringLiteral("Calculator"));
    // The calculator has to be a window of its own; that is what lets its key presses be told
    // apart from those of the exam window.
    QVERIFY(calculator_->isWindow());
}

// The fixture goes after each case, so the borrowed pointer is cleared with it and the next init()
// sets both again.
void TestCalculatorWindow::cleanup() {
    fixture_.reset();
    calculator_ = nullptr;
}

void TestCalculatorWindow::keys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("display");
    // In binary floating point this sum is 0.30000000000000004, so the display has to round away
    // the error.
    QTest::newRow("0.1 + 0.2") << "0.1+0.2\n"
                               << "0.3";
    // A third cut to the digits shown and multiplied by 3 would give 0.99999999999. The result
    // must come out as 1.
    QTest::newRow("1 / 3 * 3") << "1/3*3="
                               << "1";
    QTest::newRow("7 / 0") << "7/0\n"
                           << "Cannot divide by zero";
    // The product is 9899999999901, thirteen digits long, and is reported as an overflow instead
    // of being shortened.
    QTest::newRow("99999999999 * 99") << "99999999999*99="
                                      << "Overflow";
    // Percent acts at once, with no Enter: 50 / 100 is 0.5.
    QTest::newRow("50 %") << "50%"
                          << "0.5";
    QTest::newRow("backspace") << "123<"
                               << "12";
}

void TestCalculatorWindow::keys() {
    QFETCH(QString, keys);
    QFETCH(QString, display);
    type_keys(calculator_, keys);
    QCOMPARE(shown(calculator_), display);
}

void TestCalculatorWindow::clicks_data() {
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("display");
    // The root is applied to the number already entered and is shown with twelve significant
    // digits.
    QTest::newRow("√2") << QStringList{"2", "sqrt"} << "1.41421356237";
    // 12 goes into the memory, C clears the entry but not the memory, and 5 + 12 gives 17.
    QTest::newRow("M+ MR") << QStringList{"1", "2", "m_plus", "c", "5", "plus", "mr", "equals"}
                           << "17";
    QTest::newRow("1 ÷ 3 × 3") << QStringList{"1", "divide", "3", "multiply", "3", "equals"} << "1";
    // The sign key makes -8, CE drops just the 4 and keeps the pending subtraction, so -8 - 2
    // gives -10. Had CE cleared everything, the result would be 2.
    QTest::newRow("± and CE") << QStringList{"8", "sign", "minus", "4", "ce", "2", "equals"}
                              << "-10";
}

void TestCalculatorWindow::clicks() {
    QFETCH(QStringList, buttons);
    QFETCH(QString, display);
    click_keys(calculator_, buttons);
    QCOMPARE(shown(calculator_), display);
    // The display is a text a screen reader reads, with its name.
    auto* line = find<QLineEdit>(calculator_, QStringLiteral("calculator_display"));
    QCOMPARE(line->accessibleName(), QStringLiteral("Calculator display"));
    QVERIFY(line->isReadOnly());
}

void TestCalculatorWindow::keys_never_answer_while_it_has_the_focus() {
    QUELVO_PRO* p = fixture_->portal();
    // Puts a known number on the display, so the check further down can also tell whether a letter
    // key altered it.
    type_keys(calculator_, QStringLiteral("2"));
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_N, Qt::Key_S, Qt::Key_F})
        key_through_window(calculator_, key);
    // Five empty strings, one for each question: neither A nor B was stored.
    QCOMPARE(p->sitting().answers[QStringLiteral("Leadership")], std::vector<QString>(5));
    QCOMPARE(p->sitting().current_question_index, 0);
    QVERIFY(p->sitting().flagged[QStringLiteral("Leadership")].empty());
    QVERIFY(fixture_->boxes().shown.empty());
    QCOMPARE(shown(calculator_), QStringLiteral("2"));
    // The exam window takes its keys again, the calculator staying open beside it.
    key_through_window(p, Qt::Key_C);
    QCOMPARE(p->sitting().answers[QStringLiteral("Leadership")][0], QStringLiteral("C"));
    QVERIFY(calculator_->isVisible());
}

void TestCalculatorWindow::esc_closes_and_it_opens_where_it_was() {
    QUELVO_PRO* p = fixture_->portal();
    // Moves the window away from where it first opened; otherwise a reopening at the default place
    // would pass as a remembered position.
    calculator_->move(calculator_->pos() - QPoint(200, 0));
    const QPoint moved = calculator_->pos();
    type_keys(calculator_, QStringLiteral("42"));
    key_through_window(calculator_, Qt::Key_Escape);
    QVERIFY(!calculator_->isVisible());
    // The same pointer means that the window was hidden and not destroyed, which is how both its
    // place and the 42 can survive.
    QCOMPARE(open_calculator(p), calculator_);
    QVERIFY(calculator_->isVisible());
    QCOMPARE(calculator_->pos(), moved);
    QCOMPARE(shown(calculator_), QStringLiteral("42"));
    click_through_window(find<QPushButton>(calculator_, QStringLiteral("calc_close")));
    QVERIFY(!calculator_->isVisible());
}

// The smallest screen students have (1024 × 576 logical).
int main(int argc, char** argv) {
    // Comes before QApplication is built, because Qt sets up its platform and screens in that
    // constructor. This is why the test has its own main() and not QTEST_MAIN.
    use_offscreen_screen(1024, 576);
    QApplication app(argc, argv);
    TestCalculatorWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_calculator_window.moc"
