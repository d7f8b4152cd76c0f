#include "portal/student_portal.h"

namespace quelvo {

// Not built yet.
void QUELVO_PRO::load_questions_for_subject(const QString&) {}
void QUELVO_PRO::load_simulation_exam() {}
std::optional<SimulationAnalytics> QUELVO_PRO::analyze_simulation_performance() {
    return std::nullopt;
}

}  // namespace quelvo
