#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::save_current_answer() {}
void QUELVO_PRO::load_question(int) {}
void QUELVO_PRO::update_nav_buttons() {}
void QUELVO_PRO::next_question() {}
void QUELVO_PRO::prev_question() {}
void QUELVO_PRO::go_to_question(int) {}

}  // namespace quelvo
