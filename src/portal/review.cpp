#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::confirm_submit() {}
void QUELVO_PRO::show_review_answers() {}
void QUELVO_PRO::go_to_question_from_review(int) {}
void QUELVO_PRO::final_submit_confirmation() {}

}  // namespace quelvo
