/*
 * Checks a sitting left in the exam journal against a student's statistics, and empties the
 * database's journal table into sitting files. sitting_recorded() works on JSON in memory: it
 * scores the entry's own answers again and looks for a history record that fits.
 * move_database_sittings() reads each row through ExamJournal, hands the entry to SittingLog and
 * removes the row last.
 */
#include "records/journal_recovery.h"

#include "records/scoring.h"
#include "records/sitting_log.h"
#include "records/timestamp.h"

#include <QSqlQuery>

namespace quelvo {

bool sitting_recorded(const nlohmann::ordered_json& student_node, const JournalEntry& entry) {
    if (!student_node.is_object())
        return false;
    const auto exam = student_node.find(entry.exam_key.toStdString());
    if (exam == student_node.end() || !exam->is_object())
        return false;
    const auto attempts = exam->find("attempts");
    // With 3 recorded attempts expected, a count of 2 gives false here, whatever the history
    // holds. For an entry that is not submitting, the count is not looked at.
    if (entry.submitting && (attempts == exam->end() || !attempts->is_number_integer() ||
                             attempts->get<long long>() < entry.recorded_attempts))
        return false;
    const auto history = exam->find("history");
    if (history == exam->end() || !history->is_array())
        return false;

    const ExamResult figures = score_exam(entry.questions, entry.answers);
    const std::string since = timestamp_text(entry.written_at).toStdString();
    const std::string mode = entry.mode.toStdString();
    auto same = [](const nlohmann::ordered_json& record, const char* member, long long value) {
        const auto it = record.find(member);
        // Only a JSON integer can match; a figure stored as 5.0 or as text does not.
        return it != record.end() && it->is_number_integer() && it->get<long long>() == value;
    };
    for (const auto& record : *history) {
        if (!record.is_object())
            continue;
        const auto stamp = record.find("timestamp");
        const auto record_mode = record.find("mode");
        // Compared as text, which is time order only while timestamps keep one fixed-width,
        // year-first form. A time equal to `since` passes.
        if (stamp == record.end() || !stamp->is_string() || stamp->get<std::string>() < since)
            continue;
        if (record_mode == record.end() || !record_mode->is_string() ||
            record_mode->get<std::string>() != mode)
            continue;
        if (same(record, "total", figures.total) && same(record, "attempted", figures.attempted) &&
            same(record, "correct", figures.correct) && same(record, "wrong", figures.wrong))
            return true;
    }
    return false;
}

int move_database_sittings(ProgressDb& db, const QString& folder, const LineSink& sink) {
    if (!db.is_open())
        return 0;
    // The names are collected first, in a block that ends the query, so that no read of
    // exam_journal is open while the loop below removes rows.
    QStringList students;
    {
        QSqlQuery query(db.database());
        if (!query.exec(QStringLiteral("SELECT student FROM exam_journal")))
            return 0;
        while (query.next())
            students << query.value(0).toString();
    }
    int moved = 0;
    ExamJournal journal(db, sink);
    for (const QString& student : students) {
        const std::optional<JournalEntry> entry = journal.read(student);
        if (!entry)
            continue;  // an unreadable row is dropped by read(), with its line
        QString why;
        if (!SittingLog::create(folder, *entry, &why)) {
            sink(QStringLiteral("[WARN] The unfinished exam of %1 stays in %2 for now (%3)")
                     .arg(student, db.path(), why));
            continue;
        }
        // Last, so that a stop before this point leaves the row in place and the sitting is not
        // lost.
        journal.remove(student, entry->exam_token);
        ++moved;
    }
    return moved;
}

}  // namespace quelvo
