#include "records/simulation_analytics.h"

namespace quelvo {

// Not built yet.
SimulationAnalytics analyze_simulation(const QuestionList&, const std::vector<QString>&) {
    return {};
}

}  // namespace quelvo
