/*
 * Turns a submitted attempt into one row per question, stores the rows together with running
 * figures drawn from them, and reads those figures back. records_of_attempt builds the rows;
 * write_question_records then claims the attempt, writes the rows through RowStatements, has them
 * reviewed and runs the caller's extra step, all in one transaction. The claim, the records, the
 * per-question state and the subject tallies therefore commit together. The read functions at the
 * end query these smaller tables, not question_record itself.
 */
#include "records/question_records.h"

#include "bank/exam_names.h"
#include "records/question_memory.h"
#include "records/timestamp.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace quelvo {

namespace {

// "A".."D" for a letter in either case with blanks around it, else "".
QString letter_or_none(const QString& text) {
    // " b " gives "B"; "AB", "E" and a blank text give a null QString, which column_text later
    // turns into ''.
    const QString t = text.trimmed().toUpper();
    return t.size() == 1 && t.at(0) >= u'A' && t.at(0) <= u'D' ? t : QString();
}

// A text for a NOT NULL column: Qt SQL binds a null QString as NULL, an empty one as ''.
QString column_text(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Runs the query; false with its error in `failure` when it fails.
bool ran(QSqlQuery& query, QString& failure) {
    if (query.exec())
        return true;
    failure = query.lastError().text();
    return false;
}

bool prepared(QSqlQuery& query, const QString& statement, QString& failure) {
    if (query.prepare(statement))
        return true;
    failure = query.lastError().text();
    return false;
}

// Before is a success that writes nothing; only Failed comes with a reason in `failure`.
enum class Claim { First, Before, Failed };

// Notes that the attempt's rows are being written; Before when they were written before.
Claim claim_attempt(QSqlDatabase& connection, qint64 attempt_id, qint64 rows, QString& failure) {
    QSqlQuery once(connection);
    // For an attempt already noted, SQLite skips the insert without an error, so zero affected
    // rows mean Before. The note belongs to the caller's transaction: if a later step fails, it is
    // undone too and the attempt can be written again.
    once.prepare(
        QStringLiteral("INSERT OR IGNORE INTO applied_attempt (attempt_id, rows) VALUES (?, ?)"));
    once.addBindValue(attempt_id);
    once.addBindValue(rows);
    if (!ran(once, failure))
        return Claim::Failed;
    return once.numRowsAffected() == 0 ? Claim::Before : Claim::First;
}

// What every row writes: its record, its question's state and, for a Simulation Exam or a
// REAL EXAM, its subject's tally.
class RowStatements {
  public:
    explicit RowStatements(QSqlDatabase& connection)
        : insert_(connection), state_(connection), tally_(connection) {}

    // Must succeed before the first write(). In the question_state upsert, SQLite reads the old
    // row on the right-hand sides, so previous_right receives the former last_right although
    // last_right changes in the same statement. Answers wrong, right, right leave
    // missed/last_right/previous_right at 1/0/0, then 1/1/0, then 1/1/1.
    bool prepare(QString& failure) {
        return prepared(insert_,
                        QStringLiteral("INSERT INTO question_record (student, exam_key, mode,"
                                       " subject, question_id, answer, correct, taken_at,"
                                       " attempt_number) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        failure) &&
               prepared(state_,
                        QStringLiteral("INSERT INTO question_state (student, question_id, missed,"
                                       " last_right, previous_right) VALUES (?, ?, ?, ?, 0)"
                                       " ON CONFLICT (student, question_id) DO UPDATE SET"
                                       " missed = missed OR excluded.missed,"
                                       " previous_right = last_right,"
                                       " last_right = excluded.last_right"),
                        failure) &&
               prepared(tally_,
                        QStringLiteral("INSERT INTO subject_tally (student, subject, answered,"
                                       " correct) VALUES (?, ?, ?, ?)"
                                       " ON CONFLICT (student, subject) DO UPDATE SET"
                                       " answered = answered + excluded.answered,"
                                       " correct = correct + excluded.correct"),
                        failure);
    }

    // The positions follow the column lists in prepare(), so a changed column order has to be
    // changed in both places. A question that stands twice in `rows` moves its state on twice,
    // once per row.
    bool write(const QuestionRecord& row, QString& failure) {
        insert_.bindValue(0, column_text(row.student));
        insert_.bindValue(1, column_text(row.exam_key));
        insert_.bindValue(2, column_text(row.mode));
        insert_.bindValue(3, column_text(row.subject));
        insert_.bindValue(4, column_text(row.question_id));
        insert_.bindValue(5, column_text(row.answer));
        insert_.bindValue(6, column_text(row.correct));
        insert_.bindValue(7, timestamp_text(row.taken_at));
        insert_.bindValue(8, row.attempt_number);
        if (!ran(insert_, failure))
            return false;
        // A blank answer is never right, even when the question has no valid correct letter and
        // both texts are empty.
        const bool right = !row.answer.isEmpty() && row.answer == row.correct;
        state_.bindValue(0, column_text(row.student));
        state_.bindValue(1, column_text(row.question_id));
        state_.bindValue(2, right ? 0 : 1);
        state_.bindValue(3, right ? 1 : 0);
        if (!ran(state_, failure))
            return false;
        // Rows of other modes end here, successfully: their record and state are written, but they
        // leave the subject tally as it was.
        if (row.mode != MODE_SIMULATION && row.mode != MODE_REAL)
            return true;
        tally_.bindValue(0, column_text(row.student));
        tally_.bindValue(1, column_text(row.subject));
        // A question left blank adds nothing to the tally, though it counts as missed in
        // question_state. One right, one wrong and one blank answer add 2 answered and 1 correct.
        tally_.bindValue(2, row.answer.isEmpty() ? 0 : 1);
        tally_.bindValue(3, right ? 1 : 0);
        return ran(tally_, failure);
    }

  private:
    QSqlQuery insert_;
    QSqlQuery state_;
    QSqlQuery tally_;
};

}  // namespace

std::vector<QuestionRecord> records_of_attempt(const AttemptHeader& header,
                                               const QuestionList& questions,
                                               const std::vector<QString>& answers) {
    std::vector<QuestionRecord> rows;
    rows.reserve(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const QuestionItem& q = questions[i];
        QuestionRecord row;
        row.student = header.student;
        row.exam_key = header.exam_key;
        row.mode = header.mode;
        // Each question counts for the subject it came from, so an exam mixed from several
        // subjects feeds several tallies.
        row.subject =
            q.source_subject && !q.source_subject->isEmpty() ? *q.source_subject : header.subject;
        row.question_id = question_identity(q);
        // `answers` may be shorter than `questions`; the questions past its end are recorded as
        // unanswered.
        row.answer = i < answers.size() ? letter_or_none(answers[i]) : QString();
        row.correct = letter_or_none(q.correct);
        row.taken_at = header.taken_at;
        row.attempt_number = header.attempt_number;
        rows.push_back(std::move(row));
    }
    return rows;
}

bool write_question_records(ProgressDb& db, const std::vector<QuestionRecord>& rows, QString* why,
                            std::optional<qint64> attempt_id, const AlsoInTransaction& also) {
    QString failure;
    // The rows are not worth a wait for the disk: a crash of the app loses none of them, a
    // power cut at worst the last attempt's.
    const bool written = db.transaction(
        [&rows, &failure, &attempt_id, &also](QSqlDatabase& connection) {
            // Without an attempt id there is no claim, and calling again with the same rows writes
            // them again.
            if (attempt_id) {
                const Claim claim = claim_attempt(connection, *attempt_id,
                                                  static_cast<qint64>(rows.size()), failure);
                // Before returns true, so the transaction ends well with nothing added; Failed
                // returns false and undoes it.
                if (claim != Claim::First)
                    return claim == Claim::Before;  // written before: nothing to do
            }
            RowStatements statements(connection);
            if (!statements.prepare(failure))
                return false;
            for (const QuestionRecord& row : rows) {
                if (!statements.write(row, failure))
                    return false;
            }
            // Uses the same connection, so the review joins this transaction and its failure also
            // takes back the rows just written.
            if (!review_questions(connection, rows, &failure))
                return false;
            return !also || also(connection, &failure);
        },
        ProgressDb::Durability::Normal);
    // A failed statement's own text comes first. It is empty when the transaction never reached a
    // statement or a step gave no reason; then the closed database or its last error explains the
    // failure.
    if (!written && why) {
        *why = !failure.trimmed().isEmpty() ? failure.trimmed()
               : !db.is_open()              ? QStringLiteral("the progress database is not open")
                                            : db.last_error();
    }
    return written;
}

// Looks for the claim row, which commits together with the question rows and so stands for them.
// No such row gives false, which differs from the empty result of a failed read.
std::optional<bool> attempt_recorded(ProgressDb& db, qint64 attempt_id) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("SELECT 1 FROM applied_attempt WHERE attempt_id = ?"));
    query.addBindValue(attempt_id);
    if (!query.exec())
        return std::nullopt;
    return query.next();
}

// Reads totals kept up to date by RowStatements::write, so the cost grows with the number of
// subjects, not of answers. A student without exam answers gets an empty list, not nullopt.
std::optional<std::vector<AnsweredTally>> exam_subject_tallies(ProgressDb& db,
                                                               const QString& student) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    // Rows are read once from first to last, so Qt need not keep those already passed.
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT subject, answered, correct FROM subject_tally"
                                      " WHERE student = ? ORDER BY subject")))
        return std::nullopt;
    query.addBindValue(student);
    if (!query.exec())
        return std::nullopt;
    std::vector<AnsweredTally> tallies;
    while (query.next())
        tallies.push_back(
            {query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt()});
    return tallies;
}

// `missed` stays set once a question was missed; only two right answers in a row take the question
// out. Wrong then right keeps it in, a second right removes it, and a later wrong answer brings it
// back.
std::optional<QSet<QString>> questions_to_practise(ProgressDb& db, const QString& student) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral(
            "SELECT question_id FROM question_state"
            " WHERE student = ? AND missed AND NOT (last_right AND previous_right)")))
        return std::nullopt;
    query.addBindValue(student);
    if (!query.exec())
        return std::nullopt;
    QSet<QString> ids;
    while (query.next())
        ids.insert(query.value(0).toString());
    return ids;
}

}  // namespace quelvo
