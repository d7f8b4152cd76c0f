#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::show_login_page() {}
void QUELVO_PRO::start_exam() {}

}  // namespace quelvo
