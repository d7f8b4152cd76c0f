#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::_setup_exam_background() {}
void QUELVO_PRO::show_exam_window() {}
void QUELVO_PRO::_start_real_exam_marquee(QLabel*, const QString&, int) {}

}  // namespace quelvo
