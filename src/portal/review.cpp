#include "portal/student_portal.h"

#include "exam/bank_text.h"

namespace quelvo {

// The road from the exam window's "Submit" to the submission. The countdown keeps running
// while these questions are open, so the time may run out and the exam be submitted
// automatically meanwhile: after every question the road checks that the exam is still open
// before it goes on, so a late answer never reopens a screen of a finished exam. A name typed
// without spaces gets break chances, so that the box wraps it within the screen.

void QUELVO_PRO::confirm_submit() {
    disable_all_buttons();
    save_current_answer();
    const bool review = boxes().ask_yes_no(
        QStringLiteral("Review Answers"),
        with_break_chances(student_name) +
            QStringLiteral(", do you want to review your answers before final submission?"));
    if (!_exam_submitted) {
        if (review)
            show_review_answers();
        else
            final_submit_confirmation();
    }
    enable_all_buttons();
}

void QUELVO_PRO::final_submit_confirmation() {
    disable_all_buttons();
    const bool submit =
        boxes().ask_yes_no(QStringLiteral("Final Confirmation"),
                           with_break_chances(student_name) +
                               QStringLiteral(", are you sure you want to submit your exam now?"));
    if (_exam_submitted)
        return;
    if (submit)
        submit_exam();
    else
        enable_all_buttons();
}

void QUELVO_PRO::go_to_question_from_review(int index) {
    disable_all_buttons();
    save_current_answer();
    sitting_.current_question_index = index;
    clear_widgets();
    _return_to_exam();
    load_question(index);
    enable_all_buttons();
}

void QUELVO_PRO::_return_to_exam() {
    _returning_to_exam = true;
    show_exam_window();
}

}  // namespace quelvo
