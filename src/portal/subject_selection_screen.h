#pragma once

// The subject selection screen, the portal's home: one row per way to practise (a General
// Subject, the Profession, the Simulation Exam, the REAL EXAM selection, My Progress) under the
// welcome and the instructions, with the "Study mode" box under the first two rows
// (subject_selection_screen.cpp; the About button in about_box.cpp).
// QUELVO_PRO::show_subject_selection builds it into the controller's frame; its buttons call
// the controller's operations.

#include <QPointer>
#include <QWidget>

#include <utility>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quelvo {

class QUELVO_PRO;

class SubjectSelectionScreen : public QWidget {
    Q_OBJECT
  public:
    explicit SubjectSelectionScreen(QUELVO_PRO& portal);

    // The drop-down's entries again: an empty one, then the subjects that match the search
    // field; the chosen subject stays chosen when it still matches.
    void filter_general_subjects();
    void filter_prof_subjects();

    QPointer<QComboBox> general_combobox;
    QPointer<QLineEdit> general_search_var;  // the General search field
    QPointer<QComboBox> prof_combobox;
    QPointer<QLineEdit> prof_search_var;  // the Profession search field

  private:
    using Command = void (QUELVO_PRO::*)();
    void _add_top_bar();
    QPushButton* _about_button(QWidget* parent);  // about_box.cpp
    void _add_instructions();
    // A row with its title, under the rows before it.
    std::pair<QFrame*, QHBoxLayout*> _add_row(const char* name, const char* colour,
                                              const QString& title);
    // The General Subject and My Profession rows: a drop-down of the subjects, its search
    // field, "Filter" and the start button; returns the drop-down and the search field.
    struct SubjectRow;
    void _add_subject_rows();
    std::pair<QComboBox*, QLineEdit*> _add_subject_row(const SubjectRow& row);
    void _add_start_button(QHBoxLayout* layout, QPushButton* button, const char* name,
                           Command command);
    // "Study mode" under the two rows it applies to, with "Review due" beside it.
    void _add_study_mode_box();
    // The rows that start at one click what their description says (the Simulation Exam, the
    // REAL EXAM selection, My Progress).
    struct OneStepRow;
    void _add_one_step_row(const OneStepRow& row);
    void _add_one_step_rows();

    QUELVO_PRO& portal_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    int title_width_ = 0;  // the row titles share one width
};

}  // namespace quelvo
