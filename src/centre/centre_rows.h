#pragma once

// The rows the centre server keeps, as outbox payloads: each is a JSON object with its own
// idempotent key, made from the same data as the local record it copies. The keys are
// name-based UUIDs of the sitting's token (and the question's place in it), so that an
// attempt written again from its sitting file after a damaged database gets the same keys.

#include "centre/centre_settings.h"
#include "records/centre_outbox.h"
#include "records/question_records.h"
#include "records/submitted_attempt.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace quelvo {

inline const QString OUTBOX_ATTEMPT = QStringLiteral("attempt");
inline const QString OUTBOX_QUESTION_RECORD = QStringLiteral("question_record");
inline const QString OUTBOX_SETTING = QStringLiteral("setting");
// The kinds this version sends.
inline const QStringList OUTBOX_KINDS = {OUTBOX_ATTEMPT, OUTBOX_QUESTION_RECORD, OUTBOX_SETTING};

QUuid attempt_key(qint64 attempt_id);
QUuid record_key(qint64 attempt_id, int index);

struct CentreIdentity {
    QString centre;
    QString pc;
};

// A fingerprint of the questions an attempt was drawn from (their identities, in order).
QString bank_fingerprint(const std::vector<QuestionRecord>& rows);

// Queues the attempt and one row per question record, inside the caller's transaction.
bool queue_attempt_rows(QSqlDatabase& local, const CentreIdentity& identity,
                        const SubmittedAttempt& attempt, const std::vector<QuestionRecord>& rows,
                        QString* why);

// Queues one row per question record of the sitting `sitting_id` (an attempt's token, or the
// token of a study sitting, which is no attempt), inside the caller's transaction.
bool queue_record_rows(QSqlDatabase& local, const CentreIdentity& identity, qint64 sitting_id,
                       const std::vector<QuestionRecord>& rows, QString* why);

// Makes every change of a student's setting on this connection queue its outbox row in the
// same statement (a temporary trigger: only a PC of a centre has it). A cleared setting is
// sent as an empty value.
bool queue_settings_on(QSqlDatabase& local, QString* why);

// Writes outbox rows to the server with statements prepared once per connection. A row the
// server already holds is left as it is (its key decides).
class ServerWriter {
  public:
    // `pc`: the PC named in rows that do not name one.
    ServerWriter(QSqlDatabase& server, QString pc);
    bool prepare(QString* why);
    bool write(const OutboxRow& row, QString* why);

  private:
    QSqlDatabase& server_;
    QString pc_;
    std::optional<QSqlQuery> attempt_;
    std::optional<QSqlQuery> record_;
    std::optional<QSqlQuery> setting_;
};

}  // namespace quelvo
