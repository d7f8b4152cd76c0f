#pragma once

#include "records/simulation_analytics.h"

#include <nlohmann/json.hpp>

namespace quelvo {

// The analytics as the statistics file holds them: "per_subject" (subject name to "total" and
// "correct", in the order the subjects were met) and "weakest_subjects".
nlohmann::ordered_json analytics_to_json(const SimulationAnalytics& analytics);

}  // namespace quelvo
