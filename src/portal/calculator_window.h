#pragma once

// The exam's calculator: a small window of its own above the exam window that does not block
// it. While it has the focus, keys go to it (digits, operators, Enter, Backspace, Esc) and
// never answer a question. Closing hides it; it opens again where it was.

#include "exam/calculator.h"

#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvo {

class CalculatorWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CalculatorWindow(QWidget* exam_window);

    QString display_text() const;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    QHBoxLayout* build_display();
    void add_memory_and_clear_keys();
    void add_operator_keys();
    void add_digit_keys();
    QGridLayout* key_grid(QPushButton* equals, QPushButton* close_button);
    QPushButton* add_key(const QString& text, const QString& name, const QString& spoken, int row,
                         int column, void (Calculator::*action)());
    void press(void (Calculator::*action)());
    void press_digit(int digit);
    void press_operator(Calculator::Operator op);
    void show_value();
    // Moves the window, with its frame, inside the screen's free area.
    void keep_on_screen();

    Calculator calculator_;
    QLineEdit* display_ = nullptr;
    QLabel* memory_ = nullptr;
    bool placed_ = false;  // once shown, it stays where the student puts it
};

}  // namespace quelvo
