/*
 * Has the server reduce a subject's answers to one row of sums per question and unpacks each row
 * into an ItemTally. The public call opens a transaction, raises the sort memory for it, reads the
 * tallies and ends it again. The columns are read by position, so the SELECT list and the indexes
 * in read_tallies() must change together. Errors give an empty optional and the driver's text,
 * while a subject without answers gives an empty vector.
 */
#include "trainer/item_query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {
namespace {

// The sittings' totals by hash aggregation, then one sort of the subject's answers by
// question, rest-score and sitting for the groups, whose order (rest-score, then sitting) and
// size, (27 n + 50) / 100, are those of tally_items(). The ids sort bytewise.
const char* const ITEM_TALLIES = R"SQL(
WITH sittings AS (
  SELECT attempt_key, count(*) FILTER (WHERE answer = correct) AS total
    FROM question_record
   WHERE attempt_key IN (SELECT attempt_key FROM question_record WHERE subject = $1)
   GROUP BY attempt_key
), ranked AS (
  SELECT q.question_id COLLATE "C" AS question_id, q.answer, q.correct, q.taken_at,
         (q.answer = q.correct)::int AS x, s.total - (q.answer = q.correct)::int AS rest,
         row_number() OVER by_rest AS place,
         (27 * count(*) OVER by_item + 50) / 100 AS g,
         count(*) OVER by_item AS n
    FROM question_record q JOIN sittings s USING (attempt_key)
   WHERE q.subject = $1
  WINDOW by_item AS (PARTITION BY q.question_id COLLATE "C"),
         by_rest AS (PARTITION BY q.question_id COLLATE "C"
                     ORDER BY s.total - (q.answer = q.correct)::int DESC, q.attempt_key)
)
SELECT question_id, (array_agg(correct ORDER BY taken_at DESC))[1], count(*), sum(x), sum(rest),
       sum(rest * rest), sum(x * rest),
       count(*) FILTER (WHERE answer = 'A'), count(*) FILTER (WHERE answer = 'B'),
       count(*) FILTER (WHERE answer = 'C'), count(*) FILTER (WHERE answer = 'D'),
       min(g),
       coalesce(sum(x) FILTER (WHERE place <= g), 0),
       coalesce(sum(x) FILTER (WHERE place > n - g), 0),
       count(*) FILTER (WHERE place <= g AND answer = 'A'),
       count(*) FILTER (WHERE place <= g AND answer = 'B'),
       count(*) FILTER (WHERE place <= g AND answer = 'C'),
       count(*) FILTER (WHERE place <= g AND answer = 'D')
  FROM ranked
 GROUP BY question_id
 ORDER BY question_id
)SQL";

// Maps 'A' to 0, 'B' to 1 and so on. An empty string, a longer one, or a character outside the
// range gives NO_OPTION; lower-case 'a', for example, lands at 32.
int letter_index(const QString& letter) {
    if (letter.size() != 1)
        return NO_OPTION;
    const int i = letter[0].unicode() - 'A';
    return i >= 0 && i < ITEM_OPTIONS ? i : NO_OPTION;
}

std::optional<std::vector<ItemTally>> read_tallies(QSqlDatabase& server, const QString& subject,
                                                   QString* why) {
    QSqlQuery query(server);
    query.setForwardOnly(true);
    // The text names the subject as $1 in two places. Replacing both with one named placeholder
    // lets a single bindValue() fill them.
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
        // The key is the `correct` letter of the question's newest answer, so a key changed later
        // shows here, while the counts of right answers use the key stored with each answer.
        t.key = letter_index(query.value(1).toString());
        t.answers = query.value(2).toLongLong();
        t.correct = query.value(3).toLongLong();
        // The rest-score is the sitting's total without this question: in a sitting with 30 right,
        // a question answered right has a rest of 29 and one answered wrong has 30. This keeps a
        // question from being measured against itself.
        t.rest_sum = query.value(4).toLongLong();
        t.rest_squares = query.value(5).toLongLong();
        t.correct_rest = query.value(6).toLongLong();
        // Columns 7 to 10 hold the counts for A to D, and 14 to 17 the same for the upper group.
        // Both loops therefore rely on ITEM_OPTIONS being four.
        for (int o = 0; o < ITEM_OPTIONS; ++o)
            t.chosen[o] = query.value(7 + o).toLongLong();
        // Both groups have the same size g, from integer division: 10 answers give 320 / 100 = 3,
        // so places 1 to 3 are the upper group and 8 to 10 the lower. A single answer gives 77 /
        // 100 = 0, both groups are empty, and coalesce turns their missing sums into 0.
        t.upper_size = t.lower_size = query.value(11).toLongLong();
        t.upper_correct = query.value(12).toLongLong();
        t.lower_correct = query.value(13).toLongLong();
        for (int o = 0; o < ITEM_OPTIONS; ++o)
            t.upper_chosen[o] = query.value(14 + o).toLongLong();
        tallies.push_back(t);
    }
    return tallies;
}

}  // namespace

std::optional<std::vector<ItemTally>> server_item_tallies(QSqlDatabase& server,
                                                          const QString& subject, QString* why) {
    // The sort of a subject's answers fits in memory with a little more than the default.
    if (!server.transaction()) {
        if (why)
            *why = server.lastError().text();
        return std::nullopt;
    }
    QSqlQuery settings(server);
    // SET LOCAL lasts only until the transaction ends, so the connection keeps its usual setting
    // for later queries. Outside a transaction it would have no effect.
    settings.exec(QStringLiteral("SET LOCAL work_mem = '64MB'"));
    std::optional<std::vector<ItemTally>> tallies = read_tallies(server, subject, why);
    // Nothing was written, so a rollback is enough to end the transaction, whether the read worked
    // or not. The tallies are already copied out by then.
    server.rollback();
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
