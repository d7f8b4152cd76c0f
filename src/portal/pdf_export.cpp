#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::export_results_to_pdf(int, int, int, int, double) {}
void QUELVO_PRO::export_detailed_results_to_pdf() {}

}  // namespace quelvo
