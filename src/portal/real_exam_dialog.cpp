#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::load_real_exam() {}
void QUELVO_PRO::apply_gen_filter() {}
void QUELVO_PRO::apply_prof_filter() {}
void QUELVO_PRO::start_real_exam() {}

}  // namespace quelvo
