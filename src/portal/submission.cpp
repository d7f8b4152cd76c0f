#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::submit_exam() {}
void QUELVO_PRO::_submit_automatically() {}
QString QUELVO_PRO::get_mentor_comment(double) const {
    return {};
}

}  // namespace quelvo
