#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::show_score_details() {}
void QUELVO_PRO::restart_exam() {}

}  // namespace quelvo
