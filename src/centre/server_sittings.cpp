/*
 * Stores exams in progress on the server and reads them back, so that a sitting can go on at
 * another PC. write_sitting either takes a sitting for a holder or updates it, and the update
 * works only while the row still names that holder; this is how a PC learns that another has taken
 * over. state holds the whole sitting as of the take, while answers, index and time have their own
 * columns, which open_sittings_of lays over the parsed state.
 */
#include "centre/server_sittings.h"

#include "records/sitting_log.h"
#include "records/timestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {

namespace {

// The array keeps the order of the given answers, empty strings included, so open_sittings_of can
// put them back by index.
QString answers_json(const std::vector<QString>& answers) {
    QJsonArray array;
    for (const QString& answer : answers)
        array.append(answer);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool fail(const QSqlQuery& query, QString* why) {
    if (why)
        *why = query.lastError().text();
    return false;
}

}  // namespace

SittingWrite write_sitting(QSqlDatabase& server, const QUuid& holder, const QString& centre,
                           const QString& pc, const SittingPush& push, QString* why) {
    const JournalEntry& e = push.entry;
    QSqlQuery query(server);
    if (push.take) {
        // A take succeeds whoever holds the row: the conflict branch replaces holder and pc and
        // restarts taken_at. exam_key and mode keep their first values, and finished becomes the
        // pushed value, true or false.
        query.prepare(QStringLiteral(
            "INSERT INTO sitting (student, exam_token, centre, pc, holder, exam_key, mode, state,"
            " answers, current_index, time_left, written_at, finished)"
            " VALUES (?, ?, ?, ?, ?::uuid, ?, ?, ?::jsonb, ?::jsonb, ?, ?, ?::timestamp, ?)"
            " ON CONFLICT (student, exam_token) DO UPDATE SET centre = excluded.centre,"
            " pc = excluded.pc, holder = excluded.holder, state = excluded.state,"
            " answers = excluded.answers, current_index = excluded.current_index,"
            " time_left = excluded.time_left, written_at = excluded.written_at,"
            " finished = excluded.finished, taken_at = now(), updated_at = now()"));
        query.addBindValue(e.student);
        query.addBindValue(e.exam_token);
        query.addBindValue(centre);
        query.addBindValue(pc);
        query.addBindValue(holder.toString(QUuid::WithoutBraces));
        query.addBindValue(e.exam_key);
        query.addBindValue(e.mode);
        query.addBindValue(QString::fromUtf8(sitting_to_json(e)));
        query.addBindValue(answers_json(e.answers));
        query.addBindValue(e.current_index);
        query.addBindValue(e.time_left);
        query.addBindValue(timestamp_text(e.written_at));
        query.addBindValue(push.finished);
        return query.exec() ? SittingWrite::Written : (fail(query, why), SittingWrite::Failed);
    }
    // With finished OR ?, an update can end a sitting but not reopen it: true OR false stays true.
    // state is not written here.
    query.prepare(
        QStringLiteral("UPDATE sitting SET answers = ?::jsonb, current_index = ?, time_left = ?,"
                       " written_at = ?::timestamp, finished = finished OR ?, updated_at = now()"
                       " WHERE student = ? AND exam_token = ? AND holder = ?::uuid"));
    query.addBindValue(answers_json(e.answers));
    query.addBindValue(e.current_index);
    query.addBindValue(e.time_left);
    query.addBindValue(timestamp_text(e.written_at));
    query.addBindValue(push.finished);
    query.addBindValue(e.student);
    query.addBindValue(e.exam_token);
    query.addBindValue(holder.toString(QUuid::WithoutBraces));
    if (!query.exec())
        return fail(query, why), SittingWrite::Failed;
    // PostgreSQL counts matched rows even when no value changed, so repeating a push still gives
    // Written. Zero means that no row has this student, token and holder together: another holder
    // took it, or there is no such row.
    return query.numRowsAffected() > 0 ? SittingWrite::Written : SittingWrite::Moved;
}

std::optional<std::vector<ServerSitting>> open_sittings_of(QSqlDatabase& server,
                                                           const QString& student, QString* why) {
    QSqlQuery query(server);
    // Open sittings come back whatever their age, finished ones for 60 days after their last
    // update.
    query.prepare(
        QStringLiteral("SELECT state::text, answers::text, current_index, time_left,"
                       " to_char(written_at, 'YYYY-MM-DD\"T\"HH24:MI:SS'), pc,"
                       " extract(epoch FROM taken_at)::bigint, finished FROM sitting"
                       " WHERE student = ? AND (NOT finished OR"
                       " updated_at > now() - interval '60 days') ORDER BY written_at DESC"));
    query.addBindValue(student);
    if (!query.exec()) {
        fail(query, why);
        return std::nullopt;
    }
    std::vector<ServerSitting> sittings;
    while (query.next()) {
        QString problem;
        std::optional<JournalEntry> entry =
            sitting_from_json(query.value(0).toString().toUtf8(), &problem);
        if (!entry)
            continue;  // a row another version wrote: not one to resume here
        // If the count differs from the number of questions, the answers from state stay, since
        // positions could not be matched.
        const QJsonArray answers =
            QJsonDocument::fromJson(query.value(1).toString().toUtf8()).array();
        if (answers.size() == qsizetype(entry->questions.size())) {
            for (qsizetype i = 0; i < answers.size(); ++i)
                entry->answers[std::size_t(i)] = answers[i].toString();
        }
        // With 10 questions a stored index of 12 becomes 9. With none, the inner max turns -1 into
        // 0, because clamp needs an upper bound not below the lower one.
        entry->current_index =
            std::clamp(query.value(2).toInt(), 0, std::max(0, int(entry->questions.size()) - 1));
        entry->time_left = std::max(0, query.value(3).toInt());
        entry->written_at = timestamp_from(query.value(4).toString());
        ServerSitting sitting;
        sitting.entry = std::move(*entry);
        sitting.pc = query.value(5).toString();
        // Epoch seconds name the same instant whatever time zone the server session uses.
        sitting.since = QDateTime::fromSecsSinceEpoch(query.value(6).toLongLong());
        sitting.finished = query.value(7).toBool();
        sittings.push_back(std::move(sitting));
    }
    return sittings;
}

std::optional<QString> sitting_holder_pc(QSqlDatabase& server, const QString& student,
                                         qint64 token) {
    QSqlQuery query(server);
    query.prepare(QStringLiteral("SELECT pc FROM sitting WHERE student = ? AND exam_token = ?"));
    query.addBindValue(student);
    query.addBindValue(token);
    // A failed read and a missing row look the same to the caller.
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

}  // namespace quelvo
