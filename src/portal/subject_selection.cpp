// The subject selection, the portal's home: the controller's operations behind its rows (the
// screen itself in subject_selection_screen.h/.cpp).

#include "bank/bank_loader.h"
#include "exam/exam_keys.h"
#include "exam/subject_lists.h"
#include "portal/student_portal.h"
#include "portal/subject_selection_screen.h"
#include "widgets/widget_colours.h"

#include <QComboBox>

namespace quelvo {

namespace {

// Shown as it stands by show_exam_help. Its figures are plain text, not computed: 40 general and
// 30 professional questions make the 70 of the REAL EXAM. The screen's instructions and the REAL
// EXAM row repeat that total and the 45 minutes, so a change has to be made in those places too.
const QString HELP_TEXT = QStringLiteral(
    "QUELVO PRO Exam Portal \u2013 Help\n"
    "\n"
    "1. General Subject:\n"
    "   Practice any ONE General Subject at a time (e.g. Current Affairs, PSR, FR, Procurement, "
    "ICT, etc.).\n"
    "\n"
    "2. My Profession:\n"
    "   Practice questions ONLY from your Professional Subject (e.g. Education Profession, "
    "Nursing Profession, Engineering Profession, etc.).\n"
    "\n"
    "3. Simulation Exam:\n"
    "   100 mixed questions drawn ONLY from all General Subjects to simulate a broad-based CBT "
    "practice.\n"
    "\n"
    "4. REAL EXAM:\n"
    "   70 questions in 45 minutes \u2013 40 questions from FOUR selected General Subjects and "
    "30 questions from ONE selected Professional Subject.\n"
    "\n"
    "Use these options regularly to build speed, confidence and accuracy before your actual "
    "promotion exam.");

}  // namespace

// Reads the drop-down's text at the moment of the call. Without a screen or a drop-down the result
// is an empty string, which start_general_practice treats as no choice.
QString QUELVO_PRO::general_subject_var() const {
    const SubjectSelectionScreen* screen = subject_selection_screen();
    return screen && screen->general_combobox ? screen->general_combobox->currentText() : QString();
}

QString QUELVO_PRO::prof_subject_var() const {
    const SubjectSelectionScreen* screen = subject_selection_screen();
    return screen && screen->prof_combobox ? screen->prof_combobox->currentText() : QString();
}

// Searches the portal's direct children by type at each call instead of keeping a pointer. The
// result is null when no such screen is there, so callers check it before use.
SubjectSelectionScreen* QUELVO_PRO::subject_selection_screen() const {
    return findChild<SubjectSelectionScreen*>(QString(), Qt::FindDirectChildrenOnly);
}

void QUELVO_PRO::show_subject_selection() {
    _bind_close_to_default();
    // Clearing comes before the new screen is built, because subject_selection_screen() goes by
    // type alone and could not tell two of them apart.
    clear_widgets();
    // Back from an exam (full-screen), the window gets its title bar again.
    if (master && master->isFullScreen())
        _maximize_main_window();

    // Both lists must be filled before the screen is constructed, since its constructor copies
    // them into the drop-downs. The Filter commands read them again later.
    const SubjectLists lists = split_subjects(full_question_bank);
    all_general_subjects = lists.general;
    all_professional_subjects = lists.professional;

    // The dark band around the screen is the frame's colour (the screens after it inherit it).
    fill_background(this, QColor(QStringLiteral("#0b1020")));
    auto* screen = new SubjectSelectionScreen(*this);
    show_screen(screen);
    // The screen opens at its first choice, where a screen reader starts reading it.
    screen->general_combobox->setFocus(Qt::OtherFocusReason);
}

// The row's Filter button and Return in its search field both arrive here. The screen refills the
// drop-down from the full all_general_subjects, not from the entries left by the last Filter, so a
// shorter search text brings subjects back.
void QUELVO_PRO::filter_general_subjects() {
    if (SubjectSelectionScreen* screen = subject_selection_screen())
        screen->filter_general_subjects();
}

void QUELVO_PRO::filter_prof_subjects() {
    if (SubjectSelectionScreen* screen = subject_selection_screen())
        screen->filter_prof_subjects();
}

void QUELVO_PRO::show_exam_help() {
    boxes().info(QStringLiteral("Exam Portal Help"), HELP_TEXT);
}

void QUELVO_PRO::start_general_practice() {
    const QString name = general_subject_var().trimmed();
    // Empty text comes from the blank entry that a Filter puts first, or from a missing screen.
    // The initial placeholder is not empty, so it passes here and goes on to the bank lookup.
    if (name.isEmpty()) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Please select a General Subject."));
        return;
    }
    if (!find_subject(full_question_bank, name)) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Selected General Subject does not exist in the question "
                                       "bank."));
        return;
    }
    // Set after both checks, so a refused start leaves it unchanged, and before the questions are
    // loaded. study_mode_chosen keeps its value, from which a rebuilt screen ticks its box again.
    _study_next_sitting = study_mode_chosen;
    load_questions_for_subject(name);
}

void QUELVO_PRO::start_professional_practice() {
    const QString name = prof_subject_var().trimmed();
    if (name.isEmpty()) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Please select your Profession."));
        return;
    }
    // The lookup covers the whole question bank, not just all_professional_subjects.
    if (!find_subject(full_question_bank, name)) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Selected Profession does not exist in the question bank."));
        return;
    }
    _study_next_sitting = study_mode_chosen;
    load_questions_for_subject(name);
}

void QUELVO_PRO::close_subject_selection() {
    if (!boxes().ask_yes_no(QStringLiteral("Exit Subject Selection"),
                            QStringLiteral("Do you want to close QUELVO PRO now?\nYou can return "
                                           "later to continue practice.")))
        return;
    if (master)
        master->close_for_good();
}

}  // namespace quelvo
