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
    while (query.next()) {
        OtherPcAttempt a;
        a.key = query.value(0).toString();
        a.exam_key = query.value(1).toString();
        a.mode = query.value(2).toString();
        a.taken_at =
            QDateTime::fromString(query.value(3).toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        a.figures = {query.value(4).toInt(), query.value(5).toInt(), query.value(6).toInt(),
                     query.value(7).toInt(), query.value(8).toInt()};
        a.pc = query.value(9).toString();
        attempts.push_back(std::move(a));
    }
    return attempts;
}

}  // namespace quelvo
