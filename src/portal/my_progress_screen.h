#pragma once

// The My Progress screen: the student's scores over time as a chart and as a table beside it,
// the weakest subjects and the way into practising mistakes (my_progress_screen.cpp), then the
// study parts: the questions due for review, the exam date, the hard questions and the study
// sittings (my_progress_study.cpp). The controller builds it into its frame
// (QUELVO_PRO::show_my_progress); what it shows comes through the storage client, and what
// it starts (practising mistakes, a review, the way back) are the controller's operations.

#include <QFrame>
#include <QString>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quelvo {

class ProgressClient;
class QUELVO_PRO;
struct ExamProgress;

// A frame without a border: screen readers take it for a panel of the window, whose name ("My
// Progress") they speak when the focus comes into it.
class MyProgressScreen : public QFrame {
    Q_OBJECT
  public:
    MyProgressScreen(QUELVO_PRO& portal, QWidget* parent);

    // A line of the screen's text in its colour, word-wrapped; `name` its object name. (The
    // review due on the subject selection is written the same way.)
    static QLabel* text_line(const QString& text, const QFont& font, QWidget* parent,
                             const char* name = nullptr);
    // "Loading…": what a part of the screen shows until its figures come from the database.
    static QLabel* loading_label(QWidget* parent);

  private:
    // The steps of the screen, top to bottom.
    void add_title(QVBoxLayout* column);
    QVBoxLayout* add_canvas(QVBoxLayout* column);
    void add_empty_text(QVBoxLayout* body);
    QComboBox* add_exam_choice(QVBoxLayout* body, const std::vector<ExamProgress>& exams);
    void add_figures(QVBoxLayout* body, const std::vector<ExamProgress>& exams, QComboBox* pick);
    void add_weakest_subjects(QVBoxLayout* body);
    void add_mistakes_row(QVBoxLayout* body);
    void bind_scroll_keys();
    void add_back_button(QVBoxLayout* column);
    // The screen opens with the focus on its first control, where a screen reader starts.
    void focus_first_control();
    // The study parts (my_progress_study.cpp).
    void add_study_sections(QVBoxLayout* body);
    void add_exam_date(QVBoxLayout* body);
    void add_hard_questions(QVBoxLayout* body);
    void add_study_sittings(QVBoxLayout* body);

    // A bold label and the field it names (for screen readers too), side by side in `row`.
    template <class Field>
    Field* labelled_field(const QString& text, const char* name, QHBoxLayout* row);

    QUELVO_PRO& portal_;
    ProgressClient& client_;
    QString student_;                // the key the student's records are filed under
    QScrollArea* canvas_ = nullptr;  // the scrolling part between the title and "Back"
    QWidget* content_ = nullptr;     // what it scrolls
    QWidget* first_control_ = nullptr;
};

}  // namespace quelvo
