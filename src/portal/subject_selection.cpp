#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::show_subject_selection() {}
void QUELVO_PRO::show_exam_help() {}
void QUELVO_PRO::filter_general_subjects() {}
void QUELVO_PRO::filter_prof_subjects() {}
void QUELVO_PRO::start_general_practice() {}
void QUELVO_PRO::start_professional_practice() {}
void QUELVO_PRO::close_subject_selection() {}
QString QUELVO_PRO::general_subject_var() const {
    return {};
}
QString QUELVO_PRO::prof_subject_var() const {
    return {};
}

}  // namespace quelvo
