#pragma once

// The exam window: the header with the student, subject, attempt, clock and "Submit", the
// REAL EXAM strip, the question card with its four options, the navigation bar with the exam
// tools and the numbered buttons. It holds its widgets and shows what the portal's sitting
// holds; what the student does goes to the portal's operations.

#include <QPointer>
#include <QWidget>

#include <vector>

class QButtonGroup;
class QFrame;
class QLabel;
class QLayout;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace quelvo {

class QUELVO_PRO;
struct QuestionItem;

class ExamScreen : public QWidget {
    Q_OBJECT
  public:
    explicit ExamScreen(QUELVO_PRO& portal);

    // The page and its header (the clock's label among it); the screen already fills the
    // portal's frame.
    void build_header();
    // The rest of the window below the header, and the exam keys.
    void build_body();

    // The question `index` (of `count`) with the option `selected` ("" for none) chosen.
    void show_question(const QuestionItem& item, int index, int count, const QString& selected);
    // The numbered buttons' colours and marks, the attempted count and the moves that lead
    // somewhere, from the portal's sitting.
    void show_navigation();

    QPointer<QWidget> question_area;
    QPointer<QLabel> question_number_label;
    QPointer<QLabel> question_text_label;
    std::vector<QPointer<QRadioButton>> option_rbs;
    QPointer<QButtonGroup> _option_group;
    std::vector<QPointer<QPushButton>> nav_buttons;
    QPointer<QWidget> nav_buttons_frame;
    QPointer<QLabel> attempted_label;
    QPointer<QLabel> timer_label;
    QPointer<QPushButton> flag_button;
    QPointer<QPushButton> hide_time_button;
    QPointer<QLabel> time_hidden_label;
    // The colour state each numbered button shows: a move restyles only those that change.
    std::vector<int> _nav_button_states;

  private:
    // The steps of the build (exam_window.cpp; the tools' in exam_tools.cpp).
    void _add_exam_header();
    void _add_real_exam_strip();
    void _add_question_card(int wrap);
    void _add_question_labels(QVBoxLayout* area_box, int wrap);
    void _add_option_rows(QVBoxLayout* area_box, int wrap);
    void _add_exam_nav_bar(int count);
    void _add_question_buttons(int count);
    void _bind_exam_keys();
    void _add_flag_button(QWidget* bar, QLayout* row);
    void _add_hide_time_button(QWidget* header, QLayout* row);
    void _add_text_size_controls(QWidget* bar, QLayout* row);

    QUELVO_PRO& portal_;
    QFrame* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    bool _loading_question = false;  // options are being set to a stored answer, not chosen
};

}  // namespace quelvo
