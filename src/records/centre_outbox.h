#pragma once

// The outbox of the centre edition, in the progress database (table centre_outbox): every row
// meant for the centre server is queued here in the same transaction as the record it copies,
// and removed only once the server holds it. Each payload carries its own idempotent key, so
// that a row sent twice (a cut after the server's commit, a crash before the removal) is kept
// once by the server.

#include "records/progress_db.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quelvo {

struct OutboxRow {
    qint64 id = 0;
    QString kind;        // "attempt", "question_record", "setting"
    QByteArray payload;  // a JSON object
};

// Queues one row inside the caller's transaction. False, with the reason, on failure.
bool queue_outbox(QSqlDatabase& connection, const QString& kind, const QByteArray& payload,
                  QString* why);

// The oldest `limit` rows of the kinds named (rows of kinds a newer version queued stay for
// it); nothing on a read failure.
std::optional<std::vector<OutboxRow>> read_outbox(ProgressDb& db, int limit,
                                                  const QStringList& kinds);

// Removes the rows with these ids (one transaction). False on failure.
bool remove_outbox(ProgressDb& db, const std::vector<qint64>& ids);

// How many rows of the kinds named wait; nothing on a read failure.
std::optional<qint64> outbox_count(ProgressDb& db, const QStringList& kinds);

}  // namespace quelvo
