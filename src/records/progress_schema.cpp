#include "records/progress_db.h"
#include "records/question_memory.h"

namespace quelvo {

// The schema of quelvo_progress.db, one step per change. A step, once shipped, is never edited:
// a change is a new step at the end (an ALTER TABLE, a new table, an index). The steps stay in
// this one table, long as it is: read top to bottom it is the file's history, one step a block.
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
        // 2: one row per question of every submitted attempt.
        {2,
         {QStringLiteral("CREATE TABLE question_record ("
                         " id INTEGER PRIMARY KEY,"
                         " student TEXT NOT NULL,"           // as filed in the statistics file
                         " exam_key TEXT NOT NULL,"          // "Leadership", "REAL EXAM", ...
                         " mode TEXT NOT NULL,"              // practice, simulation or real
                         " subject TEXT NOT NULL,"           // the subject the question came from
                         " question_id TEXT NOT NULL,"       // hash of question and option texts
                         " answer TEXT NOT NULL,"            // "A".."D", "" for none
                         " correct TEXT NOT NULL,"           // "A".."D"
                         " taken_at TEXT NOT NULL,"          // local time of the submission
                         " attempt_number INTEGER NOT NULL"  // the attempt at this exam key
                         ")"),
          // Per student and question, kept up to date with every row written: whether it
          // was ever missed and whether the last two answers were right. The questions to
          // practise again are read from here without going through the whole history.
          QStringLiteral("CREATE TABLE question_state ("
                         " student TEXT NOT NULL,"
                         " question_id TEXT NOT NULL,"
                         " missed INTEGER NOT NULL,"          // 1: wrong or unanswered once
                         " last_right INTEGER NOT NULL,"      // the last answer was right
                         " previous_right INTEGER NOT NULL,"  // and the one before it
                         " PRIMARY KEY (student, question_id)"
                         ") WITHOUT ROWID"),
          QStringLiteral("CREATE INDEX question_record_by_student"
                         " ON question_record (student, question_id)"),
          // Per student and source subject, the answered and right answers of all Simulation
          // Exam and REAL EXAM attempts, kept up to date with every row written.
          QStringLiteral("CREATE TABLE subject_tally ("
                         " student TEXT NOT NULL,"
                         " subject TEXT NOT NULL,"
                         " answered INTEGER NOT NULL,"
                         " correct INTEGER NOT NULL,"
                         " PRIMARY KEY (student, subject)"
                         ") WITHOUT ROWID")}},
        // 3: the submitted attempts whose question rows are written, so that a submission
        // completed again after a crash writes them once. The exam in progress is kept in
        // sitting files of its own since; table exam_journal is read once more to move its
        // rows there.
        {3,
         {QStringLiteral("CREATE TABLE applied_attempt ("
                         " attempt_id INTEGER PRIMARY KEY NOT NULL,"  // the sitting's token
                         " rows INTEGER NOT NULL"                     // question rows written
                         ")")}},
        // 4: per student and question, the memory model's state after every first answer of a
        // question in a sitting, and the day the question is due for review again.
        {4,
         {QStringLiteral("CREATE TABLE question_memory ("
                         " student TEXT NOT NULL,"
                         " question_id TEXT NOT NULL,"
                         " stability REAL NOT NULL,"    // days until recall falls to 90 %
                         " difficulty REAL NOT NULL,"   // 1 to 10
                         " due TEXT NOT NULL,"          // local day, yyyy-MM-dd
                         " last_review TEXT NOT NULL,"  // local time of the last review
                         " reps INTEGER NOT NULL,"      // reviews
                         " lapses INTEGER NOT NULL,"    // reviews answered wrong or not at all
                         " PRIMARY KEY (student, question_id)"
                         ") WITHOUT ROWID"),
          QStringLiteral("CREATE INDEX question_memory_by_due ON question_memory (student, due)")},
         // The questions answered before: their history, replayed.
         review_history},
        // 5: a student's own settings, such as the date of their exam.
        {5,
         {QStringLiteral("CREATE TABLE student_setting ("
                         " student TEXT NOT NULL,"
                         " name TEXT NOT NULL,"   // exam_date, ...
                         " value TEXT NOT NULL,"  // exam_date: local day, yyyy-MM-dd
                         " PRIMARY KEY (student, name)"
                         ") WITHOUT ROWID")}},
        // 6: the rows waiting for the centre server (centre edition only; empty otherwise).
        {6,
         {QStringLiteral("CREATE TABLE centre_outbox ("
                         " id INTEGER PRIMARY KEY,"
                         " kind TEXT NOT NULL,"      // attempt, question_record, setting
                         " payload TEXT NOT NULL,"   // JSON object with its idempotent key
                         " queued_at TEXT NOT NULL"  // UTC time it was queued
                         ")")}},
        // 7: the attempts of students who logged in here that were made on other PCs of the
        // centre, as the centre server gave them back (centre edition only; empty otherwise).
        {7,
         {QStringLiteral("CREATE TABLE centre_attempt ("
                         " attempt_key TEXT PRIMARY KEY NOT NULL,"  // its key on the server
                         " student TEXT NOT NULL,"   // as filed in the statistics file
                         " exam_key TEXT NOT NULL,"  // "Leadership", "REAL EXAM", ...
                         " mode TEXT NOT NULL,"      // practice, simulation or real
                         " taken_at TEXT NOT NULL,"  // that PC's local time
                         " total INTEGER NOT NULL,"
                         " attempted INTEGER NOT NULL,"
                         " correct INTEGER NOT NULL,"
                         " wrong INTEGER NOT NULL,"
                         " score_percent INTEGER NOT NULL,"
                         " pc TEXT NOT NULL"  // the PC it was sat at
                         ") WITHOUT ROWID"),
          QStringLiteral(
              "CREATE INDEX centre_attempt_by_student ON centre_attempt (student, taken_at)")}},
    };
    return steps;
}

}  // namespace quelvo
