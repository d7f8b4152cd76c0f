/*
 * Reads one student's attempts from the server in a single query and turns each row into an
 * OtherPcAttempt, oldest first.
 */
#include "centre/server_history.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {

std::optional<std::vector<OtherPcAttempt>> attempts_elsewhere(QSqlDatabase& server,
                                                              const QString& student,
                                                              const QString& this_pc,
                                                              QString* why) {
    QSqlQuery query(server);
    query.setForwardOnly(true);
    // attempt_key breaks ties between equal times, which keeps the order stable between reads.
    // Values are bound in the order of the question marks: student, then PC.
    query.prepare(QStringLiteral(
        "SELECT attempt_key::text, exam_key, mode, to_char(taken_at, 'YYYY-MM-DD\"T\"HH24:MI:SS'),"
        " total, attempted, correct, wrong, score_percent, pc FROM attempt"
        " WHERE student = ? AND pc <> ? ORDER BY taken_at, attempt_key"));
    query.addBindValue(student);
    query.addBindValue(this_pc);
    if (!query.exec()) {
        if (why)
            *why = query.lastError().text();
        return std::nullopt;
    }
    std::vector<OtherPcAttempt> attempts;
    while (query.next())
        attempts.push_back(other_pc_attempt_of(query));
    // No matching rows gives an empty vector, distinct from the nullopt of a failed query.
    return attempts;
}

}  // namespace quelvo
