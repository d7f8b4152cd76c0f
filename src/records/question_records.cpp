#include "records/question_records.h"

#include "records/question_memory.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace quelvo {

namespace {

const QString TIME_FORMAT = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

// "A".."D" for a letter in either case with blanks around it, else "".
QString letter_or_none(const QString& text) {
    const QString t = text.trimmed().toUpper();
    return t.size() == 1 && t.at(0) >= u'A' && t.at(0) <= u'D' ? t : QString();
}

// A text for a NOT NULL column: Qt SQL binds a null QString as NULL, an empty one as ''.
QString column_text(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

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
        row.subject =
            q.source_subject && !q.source_subject->isEmpty() ? *q.source_subject : header.subject;
        row.question_id = question_identity(q);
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
            if (attempt_id) {
                QSqlQuery once(connection);
                once.prepare(QStringLiteral(
                    "INSERT OR IGNORE INTO applied_attempt (attempt_id, rows) VALUES (?, ?)"));
                once.addBindValue(*attempt_id);
                once.addBindValue(static_cast<qint64>(rows.size()));
                if (!once.exec()) {
                    failure = once.lastError().text();
                    return false;
                }
                if (once.numRowsAffected() == 0)
                    return true;  // written before
            }
            QSqlQuery insert(connection);
            if (!insert.prepare(QStringLiteral(
                    "INSERT INTO question_record (student, exam_key, mode, subject, question_id,"
                    " answer, correct, taken_at, attempt_number)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
                failure = insert.lastError().text();
                return false;
            }
            QSqlQuery state(connection);
            if (!state.prepare(QStringLiteral(
                    "INSERT INTO question_state (student, question_id, missed, last_right,"
                    " previous_right) VALUES (?, ?, ?, ?, 0)"
                    " ON CONFLICT (student, question_id) DO UPDATE SET"
                    " missed = missed OR excluded.missed,"
                    " previous_right = last_right,"
                    " last_right = excluded.last_right"))) {
                failure = state.lastError().text();
                return false;
            }
            QSqlQuery tally(connection);
            if (!tally.prepare(QStringLiteral(
                    "INSERT INTO subject_tally (student, subject, answered, correct)"
                    " VALUES (?, ?, ?, ?) ON CONFLICT (student, subject) DO UPDATE SET"
                    " answered = answered + excluded.answered,"
                    " correct = correct + excluded.correct"))) {
                failure = tally.lastError().text();
                return false;
            }
            for (const QuestionRecord& row : rows) {
                insert.bindValue(0, column_text(row.student));
                insert.bindValue(1, column_text(row.exam_key));
                insert.bindValue(2, column_text(row.mode));
                insert.bindValue(3, column_text(row.subject));
                insert.bindValue(4, column_text(row.question_id));
                insert.bindValue(5, column_text(row.answer));
                insert.bindValue(6, column_text(row.correct));
                insert.bindValue(7, row.taken_at.toString(TIME_FORMAT));
                insert.bindValue(8, row.attempt_number);
                if (!insert.exec()) {
                    failure = insert.lastError().text();
                    return false;
                }
                const bool right = !row.answer.isEmpty() && row.answer == row.correct;
                state.bindValue(0, column_text(row.student));
                state.bindValue(1, column_text(row.question_id));
                state.bindValue(2, right ? 0 : 1);
                state.bindValue(3, right ? 1 : 0);
                if (!state.exec()) {
                    failure = state.lastError().text();
                    return false;
                }
                if (row.mode != QLatin1String("simulation") && row.mode != QLatin1String("real"))
                    continue;
                tally.bindValue(0, column_text(row.student));
                tally.bindValue(1, column_text(row.subject));
                tally.bindValue(2, row.answer.isEmpty() ? 0 : 1);
                tally.bindValue(3, right ? 1 : 0);
                if (!tally.exec()) {
                    failure = tally.lastError().text();
                    return false;
                }
            }
            if (!review_questions(connection, rows, &failure))
                return false;
            return !also || also(connection, &failure);
        },
        ProgressDb::Durability::Normal);
    if (!written && why) {
        *why = !failure.trimmed().isEmpty() ? failure.trimmed()
               : !db.is_open()              ? QStringLiteral("the progress database is not open")
                                            : db.last_error();
    }
    return written;
}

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

std::optional<std::vector<AnsweredTally>> exam_subject_tallies(ProgressDb& db,
                                                               const QString& student) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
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
