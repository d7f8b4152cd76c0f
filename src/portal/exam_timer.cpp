#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::start_timer(int) {}
void QUELVO_PRO::update_timer() {}

}  // namespace quelvo
