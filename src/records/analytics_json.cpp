/*
 * Turns the analysis of a simulation exam into JSON, whose ordered objects keep their keys in the
 * order of insertion.
 */
#include "records/analytics_json.h"

namespace quelvo {

nlohmann::ordered_json analytics_to_json(const SimulationAnalytics& analytics) {
    nlohmann::ordered_json per_subject = nlohmann::ordered_json::object();
    for (const auto& [subject, tally] : analytics.per_subject) {
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["total"] = tally.total;
        entry["correct"] = tally.correct;
        per_subject[subject.toStdString()] = std::move(entry);
    }
    // Made an array explicitly, as the objects are: a default value is null, so an empty list
    // would be written as null instead of [].
    nlohmann::ordered_json weakest = nlohmann::ordered_json::array();
    for (const QString& subject : analytics.weakest_subjects)
        weakest.push_back(subject.toStdString());
    nlohmann::ordered_json result = nlohmann::ordered_json::object();
    result["per_subject"] = std::move(per_subject);
    result["weakest_subjects"] = std::move(weakest);
    return result;
}

}  // namespace quelvo
