#pragma once

// Per-question records of submitted attempts, kept in the progress database (table
// question_record): what the student answered to each question, so that the weakest subjects
// and the questions to practise again can be worked out later.
//
// Bank files carry no question ids. A question is known by a hash of its trimmed text and its
// four trimmed option texts: the identity survives a re-ordered file and edits to other
// questions, and a changed question counts as a new one.

#include "bank/question_item.h"
#include "records/progress_db.h"
#include "records/question_sets_by_id.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace quelvo {

// One question of one submitted attempt.
struct QuestionRecord {
    QString student;  // as filed in the statistics file ("Anonymous" for an empty name)
    QString exam_key;
    QString mode;
    QString subject;      // the subject the question came from
    QString question_id;  // question_identity()
    QString answer;       // "A".."D", "" for none
    QString correct;      // "A".."D"
    QDateTime taken_at;
    int attempt_number = 0;
};

// What every row of one attempt shares.
struct AttemptHeader {
    QString student;
    QString exam_key;
    QString mode;
    QString subject;  // for questions that carry no source subject of their own
    QDateTime taken_at;
    int attempt_number = 0;
};

// One record per question; a missing answer or one that is not a letter A to D counts as none.
std::vector<QuestionRecord> records_of_attempt(const AttemptHeader& header,
                                               const QuestionList& questions,
                                               const std::vector<QString>& answers);

// Writes all rows in one transaction: all or none. False on failure, with the reason in `why`.
// With an `attempt_id`, the rows of that attempt are written once: a second call finds the
// attempt in table applied_attempt and writes nothing (and succeeds). The same transaction
// reviews each question in the memory model (review_questions in question_memory.h).
// `also`, when given, runs last inside the same transaction (the centre's outbox rows): its
// failure undoes the whole write. It does not run when the attempt was written before.
using AlsoInTransaction = std::function<bool(QSqlDatabase& connection, QString* failure)>;
bool write_question_records(ProgressDb& db, const std::vector<QuestionRecord>& rows,
                            QString* why = nullptr, std::optional<qint64> attempt_id = {},
                            const AlsoInTransaction& also = {});

// Whether the rows of the attempt are in the database; nothing on a read failure.
std::optional<bool> attempt_recorded(ProgressDb& db, qint64 attempt_id);

// Answered and correct answers of one subject.
struct AnsweredTally {
    QString subject;
    int answered = 0;
    int correct = 0;
};

// The student's tallies per source subject over all Simulation Exam and REAL EXAM attempts,
// by subject name; nothing on a read failure.
std::optional<std::vector<AnsweredTally>> exam_subject_tallies(ProgressDb& db,
                                                               const QString& student);

// The identities of the questions the student should practise again: answered wrong or left
// unanswered in some attempt, and not answered right in both of the last two attempts at that
// question. Nothing on a read failure.
std::optional<QSet<QString>> questions_to_practise(ProgressDb& db, const QString& student);

}  // namespace quelvo
