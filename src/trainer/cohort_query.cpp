/*
 * Turns a CohortFilter into SQL aggregates over the server's attempts and copies the result rows
 * into plain structs. The filtered queries splice in the same FILTER text, so each must give table
 * attempt the alias a, and each goes through prepare, binding and run in that order. A failure
 * comes back as an empty optional, with the driver's message in `why` if the caller passed one. An
 * empty vector is different: the query worked and matched nothing.
 */
#include "trainer/cohort_query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {
namespace {

// The filter as a WHERE clause over table attempt (alias a) with its four bound values.
const char* const FILTER =
    " (:from::date IS NULL OR a.taken_at >= :from::date)"
    " AND (:to::date IS NULL OR a.taken_at < :to::date + 1)"
    " AND (:exam::text = '' OR a.exam_key = :exam::text)"
    " AND (:pc::text = '' OR a.pc = :pc::text)";

// An invalid date becomes a null string, which the filter's IS NULL test takes as no bound. A
// valid one travels as ISO text that the SQL casts to a date.
QVariant day(const QDate& date) {
    return date.isValid() ? QVariant(date.toString(Qt::ISODate))
                          : QVariant(QMetaType(QMetaType::QString));
}

// Call it after prepare(), which makes the placeholders known. Each name stands more than once in
// FILTER, and one bindValue() by name fills all its places.
void bind_filter(QSqlQuery& query, const CohortFilter& filter) {
    query.bindValue(QStringLiteral(":from"), day(filter.from));
    // The SQL compares with the start of the day after this one, so an attempt taken late on the
    // last day still counts.
    query.bindValue(QStringLiteral(":to"), day(filter.to));
    // A null QString would be bound as SQL NULL, and NULL = '' is not true, so the condition would
    // drop every row. The empty string switches it off instead.
    query.bindValue(QStringLiteral(":exam"),
                    filter.exam_key.isNull() ? QStringLiteral("") : filter.exam_key);
    query.bindValue(QStringLiteral(":pc"), filter.pc.isNull() ? QStringLiteral("") : filter.pc);
}

bool run(QSqlQuery& query, QString* why) {
    if (query.exec())
        return true;
    if (why)
        *why = query.lastError().text();
    return false;
}

bool prepare(QSqlQuery& query, const QString& sql, QString* why) {
    // Must be set before the query runs. The rows are read once from first to last, so the query
    // need not support stepping back.
    query.setForwardOnly(true);
    if (query.prepare(sql))
        return true;
    if (why)
        *why = query.lastError().text();
    return false;
}

// The column name goes into the SQL text because a placeholder can stand only for a value, not for
// an identifier. Pass literals, as both callers do.
std::optional<std::vector<QString>> distinct(QSqlDatabase& server, const char* column,
                                             QString* why) {
    QSqlQuery query(server);
    if (!query.exec(QStringLiteral("SELECT DISTINCT %1 FROM attempt ORDER BY 1")
                        .arg(QLatin1String(column)))) {
        if (why)
            *why = query.lastError().text();
        return std::nullopt;
    }
    std::vector<QString> values;
    while (query.next())
        values.push_back(query.value(0).toString());
    return values;
}

}  // namespace

// One row comes back per student and exam. The last score is the first element of the scores
// ordered newest first, with received_at deciding between equal taken_at. Attempts scoring 70 and
// later 55 give 2 attempts, best 70, last 55.
std::optional<std::vector<CohortRow>> cohort_rows(QSqlDatabase& server, const CohortFilter& filter,
                                                  QString* why) {
    QSqlQuery query(server);
    const QString sql = QStringLiteral(
                            "SELECT a.student, a.exam_key, count(*), max(a.score_percent),"
                            " (array_agg(a.score_percent ORDER BY a.taken_at DESC,"
                            "  a.received_at DESC))[1], max(a.taken_at)"
                            " FROM attempt a WHERE") +
                        QLatin1String(FILTER) +
                        QStringLiteral(" GROUP BY a.student, a.exam_key ORDER BY 1, 2");
    if (!prepare(query, sql, why))
        return std::nullopt;
    bind_filter(query, filter);
    if (!run(query, why))
        return std::nullopt;
    std::vector<CohortRow> rows;
    while (query.next())
        rows.push_back({query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toInt(), query.value(3).toInt(), query.value(4).toInt(),
                        query.value(5).toDateTime()});
    return rows;
}

std::optional<std::vector<TrendPoint>> student_trend(QSqlDatabase& server, const QString& student,
                                                     const QString& exam_key,
                                                     const CohortFilter& filter, QString* why) {
    // The exam asked for replaces the one in the caller's filter, while its dates and PC still
    // apply. An empty exam_key would switch the exam condition off and mix all the student's
    // exams.
    CohortFilter own = filter;
    own.exam_key = exam_key;
    QSqlQuery query(server);
    const QString sql = QStringLiteral(
                            "SELECT a.taken_at, a.score_percent FROM attempt a"
                            " WHERE a.student = :student AND") +
                        QLatin1String(FILTER) +
                        QStringLiteral(" ORDER BY a.taken_at, a.received_at");
    if (!prepare(query, sql, why))
        return std::nullopt;
    query.bindValue(QStringLiteral(":student"), student);
    bind_filter(query, own);
    if (!run(query, why))
        return std::nullopt;
    std::vector<TrendPoint> points;
    while (query.next())
        points.push_back({query.value(0).toDateTime(), query.value(1).toInt()});
    return points;
}

// Questions are joined to their attempts because the filter's columns belong to the attempt. The
// cast to float8 matters: integer division would make every share below 1 equal to 0 and lose the
// order. With it, 3 right of 10 (0.3) comes before 5 of 10 (0.5), and equal shares go by name. A
// NULL answer counts as asked but not as correct.
std::optional<std::vector<SubjectShare>> weakest_subjects(QSqlDatabase& server,
                                                          const CohortFilter& filter, int limit,
                                                          QString* why) {
    QSqlQuery query(server);
    const QString sql =
        QStringLiteral(
            "SELECT q.subject, count(*), count(*) FILTER (WHERE q.answer = q.correct)"
            " FROM question_record q JOIN attempt a USING (attempt_key) WHERE") +
        QLatin1String(FILTER) +
        QStringLiteral(
            " GROUP BY q.subject"
            " ORDER BY count(*) FILTER (WHERE q.answer = q.correct)::float8 / count(*),"
            " q.subject LIMIT :limit::integer");
    if (!prepare(query, sql, why))
        return std::nullopt;
    bind_filter(query, filter);
    query.bindValue(QStringLiteral(":limit"), limit);
    if (!run(query, why))
        return std::nullopt;
    std::vector<SubjectShare> shares;
    while (query.next())
        shares.push_back(
            {query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toLongLong()});
    return shares;
}

std::optional<std::vector<QString>> server_exam_keys(QSqlDatabase& server, QString* why) {
    return distinct(server, "exam_key", why);
}

std::optional<std::vector<QString>> server_pcs(QSqlDatabase& server, QString* why) {
    return distinct(server, "pc", why);
}

}  // namespace quelvo
