#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::_ensure_stats_loaded() {}
void QUELVO_PRO::_save_stats() {}
QUELVO_PRO::AttemptInfo QUELVO_PRO::_get_attempt_info(const QString&) {
    return {};
}
void QUELVO_PRO::record_exam_result(const QString&, double, int, int, int, int, const QString&,
                                    const std::optional<SimulationAnalytics>&) {}

}  // namespace quelvo
