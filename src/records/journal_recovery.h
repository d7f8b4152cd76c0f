#pragma once

// What a sitting left behind means once the app starts again.

#include "records/exam_journal.h"

#include <nlohmann/json.hpp>

namespace quelvo {

// Whether the statistics already hold the sitting: the student's entry at the sitting's exam
// has a history record timestamped at or after the sitting's last write, with the sitting's own
// figures (total, attempted, correct, wrong, mode). A sitting left marked as being recorded
// (by an earlier version of the app) also needs the entry to count `recorded_attempts`.
bool sitting_recorded(const nlohmann::ordered_json& student_node, const JournalEntry& entry);

// Moves every sitting that an earlier version of the app kept in the database's table
// exam_journal into a sitting file of `folder`, and deletes its row once the file is made.
// Runs on the database's thread. Returns how many were moved.
int move_database_sittings(ProgressDb& db, const QString& folder, const LineSink& sink);

}  // namespace quelvo
