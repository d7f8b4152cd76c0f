#include "trainer/item_query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {
namespace {

// One answer per question and sitting; the tie order of the groups (rest-score, then sitting)
// and their size, (27 n + 50) / 100, are those of tally_items().
const char* const ITEM_TALLIES = R"SQL(
WITH sittings AS (
  SELECT DISTINCT attempt_key FROM question_record WHERE subject = $1
), answers AS (
  SELECT DISTINCT ON (q.attempt_key, q.question_id)
         q.attempt_key, q.question_id, q.subject, q.answer, q.correct, q.taken_at,
         (q.answer = q.correct)::int AS x
    FROM question_record q JOIN sittings s USING (attempt_key)
   ORDER BY q.attempt_key, q.question_id, q.record_key
), totals AS (
  SELECT attempt_key, sum(x) AS total FROM answers GROUP BY attempt_key
), ranked AS (
  SELECT a.question_id, a.answer, a.x, t.total - a.x AS rest,
         row_number() OVER (PARTITION BY a.question_id
                            ORDER BY t.total - a.x DESC, a.attempt_key) AS place,
         (27 * count(*) OVER (PARTITION BY a.question_id) + 50) / 100 AS g,
         count(*) OVER (PARTITION BY a.question_id) AS n
    FROM answers a JOIN totals t USING (attempt_key)
   WHERE a.subject = $1
), keys AS (
  SELECT DISTINCT ON (question_id) question_id, correct
    FROM answers WHERE subject = $1
   ORDER BY question_id, taken_at DESC
)
SELECT r.question_id, k.correct, count(*), sum(r.x), sum(r.rest), sum(r.rest * r.rest),
       sum(r.x * r.rest),
       count(*) FILTER (WHERE r.answer = 'A'), count(*) FILTER (WHERE r.answer = 'B'),
       count(*) FILTER (WHERE r.answer = 'C'), count(*) FILTER (WHERE r.answer = 'D'),
       min(r.g),
       coalesce(sum(r.x) FILTER (WHERE r.place <= r.g), 0),
       coalesce(sum(r.x) FILTER (WHERE r.place > r.n - r.g), 0),
       count(*) FILTER (WHERE r.place <= r.g AND r.answer = 'A'),
       count(*) FILTER (WHERE r.place <= r.g AND r.answer = 'B'),
       count(*) FILTER (WHERE r.place <= r.g AND r.answer = 'C'),
       count(*) FILTER (WHERE r.place <= r.g AND r.answer = 'D')
  FROM ranked r JOIN keys k USING (question_id)
 GROUP BY r.question_id, k.correct
 ORDER BY r.question_id
)SQL";

int letter_index(const QString& letter) {
    if (letter.size() != 1)
        return NO_OPTION;
    const int i = letter[0].unicode() - 'A';
    return i >= 0 && i < ITEM_OPTIONS ? i : NO_OPTION;
}

}  // namespace

std::optional<std::vector<ItemTally>> server_item_tallies(QSqlDatabase& server,
                                                          const QString& subject, QString* why) {
    QSqlQuery query(server);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(ITEM_TALLIES)
                           .replace(QLatin1String("$1"), QLatin1String(":subject")))) {
        if (why)
            *why = query.lastError().text();
        return std::nullopt;
    }
    query.bindValue(QStringLiteral(":subject"), subject);
    if (!query.exec()) {
        if (why)
            *why = query.lastError().text();
        return std::nullopt;
    }
    std::vector<ItemTally> tallies;
    while (query.next()) {
        ItemTally t;
        t.item = query.value(0).toString().toStdString();
        t.key = letter_index(query.value(1).toString());
        t.answers = query.value(2).toLongLong();
        t.correct = query.value(3).toLongLong();
        t.rest_sum = query.value(4).toLongLong();
        t.rest_squares = query.value(5).toLongLong();
        t.correct_rest = query.value(6).toLongLong();
        for (int o = 0; o < ITEM_OPTIONS; ++o)
            t.chosen[o] = query.value(7 + o).toLongLong();
        t.upper_size = t.lower_size = query.value(11).toLongLong();
        t.upper_correct = query.value(12).toLongLong();
        t.lower_correct = query.value(13).toLongLong();
        for (int o = 0; o < ITEM_OPTIONS; ++o)
            t.upper_chosen[o] = query.value(14 + o).toLongLong();
        tallies.push_back(t);
    }
    return tallies;
}

std::optional<std::vector<QString>> server_subjects(QSqlDatabase& server, QString* why) {
    QSqlQuery query(server);
    if (!query.exec(QStringLiteral("SELECT DISTINCT subject FROM question_record ORDER BY 1"))) {
        if (why)
            *why = query.lastError().text();
        return std::nullopt;
    }
    std::vector<QString> subjects;
    while (query.next())
        subjects.push_back(query.value(0).toString());
    return subjects;
}

}  // namespace quelvo
