/*
 * Queues, reads, counts and deletes the rows waiting for the centre server. queue_outbox works on
 * the connection it is handed, inside the caller's transaction, while remove_outbox opens its own.
 * Reading takes nothing off the queue: a row comes back at the next read until its id is given to
 * remove_outbox.
 */
#include "records/centre_outbox.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {

bool queue_outbox(QSqlDatabase& connection, const QString& kind, const QByteArray& payload,
                  QString* why) {
    QSqlQuery query(connection);
    query.prepare(
        QStringLiteral("INSERT INTO centre_outbox (kind, payload, queued_at) VALUES (?, ?, ?)"));
    query.addBindValue(kind);
    query.addBindValue(QString::fromUtf8(payload));
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    if (query.exec())
        return true;
    if (why)
        *why = query.lastError().text();
    return false;
}

namespace {

// One mark per kind for an IN list: three kinds give "?,?,?". Only the marks enter the SQL text;
// the names themselves are bound as values.
QString placeholders(const QStringList& kinds) {
    QStringList marks;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

}  // namespace

std::optional<std::vector<OutboxRow>> read_outbox(ProgressDb& db, int limit,
                                                  const QStringList& kinds) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, kind, payload FROM centre_outbox WHERE kind IN (%1)"
                                 " ORDER BY id LIMIT ?")
                      .arg(placeholders(kinds)));
    // Values bind by position, so the kinds must go in before the limit.
    for (const QString& kind : kinds)
        query.addBindValue(kind);
    query.addBindValue(limit);
    if (!query.exec())
        return std::nullopt;
    std::vector<OutboxRow> rows;
    while (query.next())
        rows.push_back({query.value(0).toLongLong(), query.value(1).toString(),
                        query.value(2).toString().toUtf8()});
    return rows;
}

bool remove_outbox(ProgressDb& db, const std::vector<qint64>& ids) {
    if (ids.empty())
        return true;
    return db.transaction(
        [&ids](QSqlDatabase& connection) {
            QSqlQuery query(connection);
            query.prepare(QStringLiteral("DELETE FROM centre_outbox WHERE id = ?"));
            // Prepared once, run for each id. An id whose row is already gone deletes nothing and
            // still counts as success; a failed delete ends the loop.
            for (const qint64 id : ids) {
                query.addBindValue(id);
                if (!query.exec())
                    return false;
            }
            return true;
        },
        ProgressDb::Durability::Normal);
}

std::optional<qint64> outbox_count(ProgressDb& db, const QStringList& kinds) {
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("SELECT count(*) FROM centre_outbox WHERE kind IN (%1)")
                      .arg(placeholders(kinds)));
    for (const QString& kind : kinds)
        query.addBindValue(kind);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

}  // namespace quelvo
