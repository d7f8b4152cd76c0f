#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::show_results(int, int, int, int, double) {}
void QUELVO_PRO::on_result_exit() {}
void QUELVO_PRO::show_goodbye_and_exit() {}

}  // namespace quelvo
