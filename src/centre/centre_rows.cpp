/*
 * Carries exam results and student settings from a PC's local database to the centre's server by
 * way of an outbox. Finished attempts and their question records are queued as JSON payloads,
 * while setting changes are queued by database triggers. A writer later turns each outbox row into
 * a prepared statement on the server, choosing it by the row's kind. Keys are derived from local
 * ids, so sending an attempt or record row twice adds nothing. The JSON member names are the
 * contract between the two halves and must change together.
 */
#include "centre/centre_rows.h"

#include "records/stats_store.h"
#include "records/timestamp.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace quelvo {

namespace {

// The namespace of our name-based keys (a fixed random UUID).
const QUuid KEY_NAMESPACE(QStringLiteral("{6f0c3b8e-5a3d-4c1e-9b7a-2e4d8c1f0a93}"));

QString key_text(const QUuid& key) {
    return key.toString(QUuid::WithoutBraces);
}

bool queue(QSqlDatabase& local, const QString& kind, const QJsonObject& object, QString* why) {
    return queue_outbox(local, kind, QJsonDocument(object).toJson(QJsonDocument::Compact), why);
}

// Returns false in every case so that callers can report and leave in one statement; `why` may be
// null.
bool fail(const QSqlQuery& query, QString* why) {
    if (why)
        *why = query.lastError().text();
    return false;
}

}  // namespace

// A version 5 UUID depends only on the namespace and the name, so attempt 17 gets the key of
// "attempt:17" each time. Changing either one would give rows already sent new keys, and the
// server would take them as new.
QUuid attempt_key(qint64 attempt_id) {
    return QUuid::createUuidV5(KEY_NAMESPACE, QStringLiteral("attempt:%1").arg(attempt_id));
}

// The index is the record's place in the list, so queuing a sitting again must use the same order
// to get the same keys. The "record:" prefix keeps these names apart from those of attempts.
QUuid record_key(qint64 attempt_id, int index) {
    return QUuid::createUuidV5(KEY_NAMESPACE,
                               QStringLiteral("record:%1:%2").arg(attempt_id).arg(index));
}

// Depends on the question ids and their order, not on the answers. The newline after each id
// separates lists such as "ab", "c" and "a", "bc", which would otherwise hash alike. The first 32
// hex digits keep 128 of the 256 bits.
QString bank_fingerprint(const std::vector<QuestionRecord>& rows) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QuestionRecord& row : rows) {
        hash.addData(row.question_id.toLatin1());
        hash.addData(QByteArrayView("\n"));
    }
    return QString::fromLatin1(hash.result().toHex().left(32));
}

// Queues the attempt ahead of its records, and queues no records if that fails. Nothing here
// undoes rows queued before a failure.
bool queue_attempt_rows(QSqlDatabase& local, const CentreIdentity& identity,
                        const SubmittedAttempt& attempt, const std::vector<QuestionRecord>& rows,
                        QString* why) {
    const QString key = key_text(attempt_key(attempt.attempt_id));
    const QString taken_at = timestamp_text(attempt.taken_at);
    QJsonObject head{{"key", key},
                     {"centre", identity.centre},
                     {"pc", identity.pc},
                     {"student", StatsStore::student_key(attempt.student)},
                     {"exam_key", attempt.exam_key},
                     {"mode", attempt.mode},
                     {"subject", attempt.subject},
                     {"taken_at", taken_at},
                     {"attempt_number", attempt.attempt_number},
                     {"total", attempt.figures.total},
                     {"attempted", attempt.figures.attempted},
                     {"correct", attempt.figures.correct},
                     {"wrong", attempt.figures.wrong},
                     {"score_percent", static_cast<int>(attempt.figures.score)},
                     {"bank_fingerprint", bank_fingerprint(rows)}};
    // The analytics travel as JSON text inside a string member, which the server statement casts
    // to jsonb. Without analytics the member is left out, and the writer then stores NULL.
    if (attempt.analytics)
        head.insert(QStringLiteral("analytics"), QString::fromStdString(attempt.analytics->dump()));
    return queue(local, OUTBOX_ATTEMPT, head, why) &&
           queue_record_rows(local, identity, attempt.attempt_id, rows, why);
}

bool queue_record_rows(QSqlDatabase& local, const CentreIdentity& identity, qint64 sitting_id,
                       const std::vector<QuestionRecord>& rows, QString* why) {
    // Derived from the sitting id exactly as the attempt's own key is, so that the records point
    // to their attempt on the server.
    const QString key = key_text(attempt_key(sitting_id));
    for (int i = 0; i < int(rows.size()); ++i) {
        const QuestionRecord& row = rows[i];
        const QJsonObject record{{"key", key_text(record_key(sitting_id, i))},
                                 {"attempt_key", key},
                                 {"centre", identity.centre},
                                 {"pc", identity.pc},
                                 {"student", row.student},
                                 {"exam_key", row.exam_key},
                                 {"mode", row.mode},
                                 {"subject", row.subject},
                                 {"question_id", row.question_id},
                                 {"answer", row.answer},
                                 {"correct", row.correct},
                                 {"taken_at", timestamp_text(row.taken_at)},
                                 {"attempt_number", row.attempt_number}};
        // Stops at the first record that cannot be queued; the earlier ones have been handed to
        // the outbox by then.
        if (!queue(local, OUTBOX_QUESTION_RECORD, record, why))
            return false;
    }
    return true;
}

// Temporary triggers belong to one connection, so this must be called on each connection whose
// setting changes are to be queued; calling it again there is harmless. Each trigger runs as part
// of the changing statement, so the setting and its outbox row are stored or rolled back together.
bool queue_settings_on(QSqlDatabase& local, QString* why) {
    // arg() replaces only place markers with digits, so the % codes of strftime stay as they are.
    // For an insert, %1.student becomes NEW.student and %2 becomes NEW.value. A deleted row has
    // only OLD values and is queued with an empty value. The payload carries no "pc".
    const QString row = QStringLiteral(
        " INSERT INTO centre_outbox (kind, payload, queued_at) VALUES ('setting',"
        " json_object('student', %1.student, 'name', %1.name, 'value', %2),"
        " strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));");
    const QStringList statements = {
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS centre_setting_added AFTER INSERT ON"
                       " main.student_setting BEGIN") +
            row.arg(QStringLiteral("NEW"), QStringLiteral("NEW.value")) + QStringLiteral(" END"),
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS centre_setting_changed AFTER UPDATE ON"
                       " main.student_setting BEGIN") +
            row.arg(QStringLiteral("NEW"), QStringLiteral("NEW.value")) + QStringLiteral(" END"),
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS centre_setting_cleared AFTER DELETE ON"
                       " main.student_setting BEGIN") +
            row.arg(QStringLiteral("OLD"), QStringLiteral("''")) + QStringLiteral(" END")};
    QSqlQuery query(local);
    for (const QString& statement : statements) {
        if (!query.exec(statement))
            return fail(query, why);
    }
    return true;
}

ServerWriter::ServerWriter(QSqlDatabase& server, QString pc)
    : server_(server), pc_(std::move(pc)) {}

// Must succeed before write() is called, because write() dereferences these statements without
// checking them.
bool ServerWriter::prepare(QString* why) {
    attempt_.emplace(server_);
    // The key conflict clause makes a repeated send succeed without changing the stored row, so a
    // row can be sent again when it is unclear whether it arrived.
    if (!attempt_->prepare(QStringLiteral(
            "INSERT INTO attempt (attempt_key, centre, pc, student, exam_key, mode, subject,"
            " taken_at, attempt_number, total, attempted, correct, wrong, score_percent,"
            " bank_fingerprint, analytics) VALUES (?::uuid, ?, ?, ?, ?, ?, ?, ?::timestamp, ?,"
            " ?, ?, ?, ?, ?, ?, ?::jsonb) ON CONFLICT (attempt_key) DO NOTHING")))
        return fail(*attempt_, why);
    record_.emplace(server_);
    if (!record_->prepare(QStringLiteral(
            "INSERT INTO question_record (record_key, attempt_key, centre, pc, student,"
            " exam_key, mode, subject, question_id, answer, correct, taken_at, attempt_number)"
            " VALUES (?::uuid, ?::uuid, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?::timestamp, ?)"
            " ON CONFLICT (record_key) DO NOTHING")))
        return fail(*record_, why);
    setting_.emplace(server_);
    // Unlike attempts and records, a setting overwrites the stored one, so the last row written
    // wins and rows should be sent in the order they were queued.
    if (!setting_->prepare(QStringLiteral(
            "INSERT INTO student_setting (student, name, value, pc) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (student, name) DO UPDATE SET value = excluded.value,"
            " pc = excluded.pc, updated_at = now()")))
        return fail(*setting_, why);
    return true;
}

// Values are bound by position: the name lists below must follow the column order in prepare(),
// not the order in the payload. Members that are missing or of another type read as an empty text
// or 0.
bool ServerWriter::write(const OutboxRow& row, QString* why) {
    const QJsonObject o = QJsonDocument::fromJson(row.payload).object();
    const auto text = [&o](const char* name) { return o.value(QLatin1String(name)).toString(); };
    const auto number = [&o](const char* name) { return o.value(QLatin1String(name)).toInt(); };
    QSqlQuery* query = nullptr;
    if (row.kind == OUTBOX_ATTEMPT) {
        query = &*attempt_;
        for (const char* name :
             {"key", "centre", "pc", "student", "exam_key", "mode", "subject", "taken_at"})
            query->addBindValue(text(name));
        for (const char* name :
             {"attempt_number", "total", "attempted", "correct", "wrong", "score_percent"})
            query->addBindValue(number(name));
        query->addBindValue(text("bank_fingerprint"));
        // A typed null QVariant is bound as SQL NULL; an empty string would fail the cast to
        // jsonb.
        query->addBindValue(o.contains(QLatin1String("analytics"))
                                ? QVariant(text("analytics"))
                                : QVariant(QMetaType::fromType<QString>()));
    } else if (row.kind == OUTBOX_QUESTION_RECORD) {
        query = &*record_;
        for (const char* name : {"key", "attempt_key", "centre", "pc", "student", "exam_key",
                                 "mode", "subject", "question_id", "answer", "correct", "taken_at"})
            query->addBindValue(text(name));
        query->addBindValue(number("attempt_number"));
    } else if (row.kind == OUTBOX_SETTING) {
        query = &*setting_;
        for (const char* name : {"student", "name", "value"})
            query->addBindValue(text(name));
        // Rows queued by the triggers do not name their PC, so the writer's own is used for them.
        query->addBindValue(o.contains(QLatin1String("pc")) ? text("pc") : pc_);
    } else {
        // An unrecognized kind is refused before anything is bound or sent.
        if (why)
            *why = QStringLiteral("unknown outbox row kind %1").arg(row.kind);
        return false;
    }
    if (!query->exec())
        return fail(*query, why);
    return true;
}

}  // namespace quelvo
