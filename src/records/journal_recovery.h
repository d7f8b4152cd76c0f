#pragma once

// What a sitting left in the journal means once the app starts again.

#include "records/exam_journal.h"

#include <nlohmann/json.hpp>

namespace quelvo {

// Whether the statistics already hold the sitting that was being recorded when the app
// stopped between the statistics write and the removal of the journal row: the student's
// entry at the sitting's exam counts at least `recorded_attempts` attempts, and its history
// holds a record timestamped at or after the moment the submission began, with the sitting's
// own figures (total, attempted, correct, wrong, mode).
bool sitting_recorded(const nlohmann::ordered_json& student_node, const JournalEntry& entry);

}  // namespace quelvo
