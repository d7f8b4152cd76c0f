#include "records/progress_db.h"

namespace quelvo {

// The schema of quelvo_progress.db, one step per change. A step, once shipped, is never edited:
// a change is a new step at the end (an ALTER TABLE, a new table, an index).
const std::vector<SchemaStep>& progress_schema_steps() {
    static const std::vector<SchemaStep> steps = {
        // 1: the exam in progress, one row per student name.
        {1,
         {QStringLiteral(
             "CREATE TABLE exam_journal ("
             " student TEXT PRIMARY KEY NOT NULL,"      // the name typed at login
             " exam_token INTEGER NOT NULL,"            // tells one sitting from the next
             " exam_key TEXT NOT NULL,"                 // "Leadership", "Simulation Exam", ...
             " mode TEXT NOT NULL,"                     // practice, simulation or real
             " questions TEXT NOT NULL,"                // JSON array of the question records
             " answers TEXT NOT NULL,"                  // JSON array of "A".."D" or ""
             " current_index INTEGER NOT NULL,"         // the question shown, from 0
             " attempt_number INTEGER NOT NULL,"        // the attempt shown in the header
             " time_left INTEGER NOT NULL,"             // seconds
             " real_exam_subjects TEXT NOT NULL,"       // JSON: the REAL EXAM's chosen subjects
             " submitting INTEGER NOT NULL DEFAULT 0,"  // 1: being recorded in the statistics
             " recorded_attempts INTEGER NOT NULL DEFAULT 0,"  // the statistics count once it is
             " written_at TEXT NOT NULL"                       // local time of the last write
             ")")}},
    };
    return steps;
}

}  // namespace quelvo
