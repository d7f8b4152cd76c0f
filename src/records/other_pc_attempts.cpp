/*
 * Stores attempts made on other PCs in the table centre_attempt and merges them into a copy of a
 * student's statistics. Rows become OtherPcAttempt values through one reader that goes by column
 * position. For the merge, attempts are filtered, sorted by time and grouped by exam, then turned
 * into history records that join_exam() places one at a time. The merge touches neither the
 * database nor the node it was given.
 */
#include "records/other_pc_attempts.h"

#include "records/timestamp.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace quelvo {

namespace {

using nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

std::optional<double> number_of(const ordered_json& object, const char* member) {
    const auto it = object.find(member);
    // Integers pass as well and come back as double, so 5 and 5.0 compare equal in same_attempt().
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// A missing member and one of another type both read as empty text, so two records that both lack
// a time agree on it.
std::string text_of(const ordered_json& object, const char* member) {
    const auto it = object.find(member);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The member names and the timestamp's text form must stay those that same_attempt() reads, or an
// attempt already in the history would be added a second time.
ordered_json history_record(const OtherPcAttempt& attempt) {
    ordered_json record = ordered_json::object();
    record["timestamp"] = utf8(timestamp_text(attempt.taken_at));
    record["score"] = attempt.figures.score;
    record["total"] = attempt.figures.total;
    record["attempted"] = attempt.figures.attempted;
    record["correct"] = attempt.figures.correct;
    record["wrong"] = attempt.figures.wrong;
    record["mode"] = utf8(attempt.mode);
    record["pc"] = utf8(attempt.pc);
    return record;
}

// The same attempt: the statistics file's own test of a record (time, figures and mode).
bool same_attempt(const ordered_json& record, const ordered_json& other) {
    if (!record.is_object())
        return false;
    // "pc" is left out of the test on purpose of matching: a record without that member can still
    // equal one that has it.
    for (const char* member : {"timestamp", "mode"}) {
        if (text_of(record, member) != text_of(other, member))
            return false;
    }
    for (const char* member : {"score", "total", "attempted", "correct", "wrong"}) {
        if (number_of(record, member) != number_of(other, member))
            return false;
    }
    return true;
}

// Adds `records` (oldest first) to one exam's entry; the attempts already in its history are
// left out. The stored figures of the entry are counted on with those added.
void join_exam(ordered_json& entry, const std::vector<ordered_json>& records) {
    if (!entry.contains("history") || !entry["history"].is_array())
        entry["history"] = ordered_json::array();
    // This reference stays good to the end because the later assignments only overwrite members
    // that exist. Adding a member to `entry` could move its storage, as ordered_json keeps members
    // in a vector.
    ordered_json& history = entry["history"];
    int added = 0;
    bool newest_added = false;
    std::optional<double> best_added;
    for (const ordered_json& record : records) {
        // The search covers records added in earlier rounds too, so equal ones within `records`
        // are also joined once.
        if (std::any_of(history.begin(), history.end(),
                        [&record](const ordered_json& r) { return same_attempt(r, record); }))
            continue;
        // Before the first record of a later time; a record without one is passed over.
        const std::string when = text_of(record, "timestamp");
        // Searched afresh for each record, since an insertion invalidates the iterators. With
        // 10:00 and 12:00 stored, 11:00 goes before 12:00, and another 12:00 goes after the one
        // there, as only a later time stops the search.
        auto place = std::find_if(history.begin(), history.end(), [&when](const ordered_json& r) {
            const std::string t = text_of(r, "timestamp");
            return !t.empty() && t > when;
        });
        // Each added record overwrites this. That works because `records` is oldest first: the
        // last one added is the latest, so it alone decides whether the history has a new end.
        newest_added = place == history.end();
        history.insert(place, record);
        ++added;
        const double score = record["score"].get<double>();
        best_added = std::max(best_added.value_or(score), score);
    }
    if (added == 0)
        return;
    // With 4 attempts stored and 2 added this becomes 6. An entry without a stored count is not
    // given one; the same goes for the best and last score.
    if (const auto stored = number_of(entry, "attempts"))
        entry["attempts"] = static_cast<int>(*stored) + added;
    // `best_added` has a value here, because at least one record was added.
    if (const auto best = number_of(entry, "best_score"))
        entry["best_score"] = std::max(*best, *best_added);
    // An attempt older than the end of the history leaves the last score as it was.
    if (newest_added && entry.contains("last_score"))
        entry["last_score"] = history.back()["score"];
}

}  // namespace

// Columns are read by position, so any query passed here must select them in this order;
// kept_other_pc_attempts() does.
OtherPcAttempt other_pc_attempt_of(const QSqlQuery& row) {
    OtherPcAttempt a;
    a.key = row.value(0).toString();
    a.exam_key = row.value(1).toString();
    a.mode = row.value(2).toString();
    a.taken_at = timestamp_from(row.value(3).toString());
    a.figures = {row.value(4).toInt(), row.value(5).toInt(), row.value(6).toInt(),
                 row.value(7).toInt(), row.value(8).toDouble()};
    a.pc = row.value(9).toString();
    return a;
}

bool keep_other_pc_attempts(ProgressDb& db, const QString& student,
                            const std::vector<OtherPcAttempt>& attempts) {
    if (attempts.empty())
        return true;
    // All rows go through one transaction, and the first insert that fails ends the loop with
    // false.
    return db.transaction(
        [&](QSqlDatabase& connection) {
            QSqlQuery query(connection);
            query.prepare(QStringLiteral(
                "INSERT OR IGNORE INTO centre_attempt (attempt_key, student, exam_key, mode,"
                " taken_at, total, attempted, correct, wrong, score_percent, pc)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const OtherPcAttempt& a : attempts) {
                // The values are bound by position and must follow the column list above, with
                // `student` second. The prepared query is used again for each attempt.
                for (const QVariant& value :
                     {QVariant(a.key), QVariant(student), QVariant(a.exam_key), QVariant(a.mode),
                      QVariant(timestamp_text(a.taken_at)), QVariant(a.figures.total),
                      QVariant(a.figures.attempted), QVariant(a.figures.correct),
                      QVariant(a.figures.wrong), QVariant(a.figures.score), QVariant(a.pc)})
                    query.addBindValue(value);
                // A row skipped by OR IGNORE is no failure, so handing in the same attempts again
                // still succeeds.
                if (!query.exec())
                    return false;
            }
            return true;
        },
        ProgressDb::Durability::Normal);
}

std::optional<std::vector<OtherPcAttempt>> kept_other_pc_attempts(ProgressDb& db,
                                                                  const QString& student) {
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    // `student` is not selected, which keeps the columns in the order other_pc_attempt_of()
    // expects. The key settles the order of attempts with equal times.
    query.prepare(
        QStringLiteral("SELECT attempt_key, exam_key, mode, taken_at, total, attempted, correct,"
                       " wrong, score_percent, pc FROM centre_attempt WHERE student = ?"
                       " ORDER BY taken_at, attempt_key"));
    query.addBindValue(student);
    if (!query.exec())
        return std::nullopt;
    std::vector<OtherPcAttempt> attempts;
    while (query.next())
        attempts.push_back(other_pc_attempt_of(query));
    return attempts;
}

ordered_json with_other_pc_attempts(const ordered_json& student_node,
                                    const std::vector<OtherPcAttempt>& attempts) {
    if (attempts.empty())
        return student_node;
    // Pointers into `attempts`, which outlives them, so sorting moves no attempt data.
    std::vector<const OtherPcAttempt*> by_date;
    QSet<QString> keys;
    for (const OtherPcAttempt& a : attempts) {
        // An attempt without a valid time has no place by date and is dropped. Its key is not
        // noted, so a later one with that key and a valid time still counts.
        if (a.taken_at.isValid() && !keys.contains(a.key)) {
            keys.insert(a.key);
            by_date.push_back(&a);
        }
    }
    // This order carries over into each exam's records, which join_exam() relies on. Equal times
    // keep the order they came in.
    std::stable_sort(by_date.begin(), by_date.end(),
                     [](const auto* a, const auto* b) { return a->taken_at < b->taken_at; });
    // Per exam, in the order the exams are first met.
    std::vector<std::pair<std::string, std::vector<ordered_json>>> exams;
    for (const OtherPcAttempt* a : by_date) {
        const std::string exam = utf8(a->exam_key);
        auto it = std::find_if(exams.begin(), exams.end(),
                               [&exam](const auto& e) { return e.first == exam; });
        if (it == exams.end())
            it = exams.insert(exams.end(), {exam, {}});
        it->second.push_back(history_record(*a));
    }
    ordered_json node = student_node.is_object() ? student_node : ordered_json::object();
    for (const auto& [exam, records] : exams) {
        // Creates a null member when the exam is new, which the next test turns into an object.
        ordered_json& entry = node[exam];
        if (!entry.is_object())
            entry = ordered_json::object();
        join_exam(entry, records);
    }
    return node;
}

}  // namespace quelvo
