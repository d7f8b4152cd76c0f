#include "records/journal_recovery.h"

#include "records/scoring.h"

namespace quelvo {

bool sitting_recorded(const nlohmann::ordered_json& student_node, const JournalEntry& entry) {
    if (!entry.submitting || !student_node.is_object())
        return false;
    const auto exam = student_node.find(entry.exam_key.toStdString());
    if (exam == student_node.end() || !exam->is_object())
        return false;
    const auto attempts = exam->find("attempts");
    if (attempts == exam->end() || !attempts->is_number_integer() ||
        attempts->get<long long>() < entry.recorded_attempts)
        return false;
    const auto history = exam->find("history");
    if (history == exam->end() || !history->is_array())
        return false;

    const ExamResult figures = score_exam(entry.questions, entry.answers);
    const std::string since =
        entry.written_at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toStdString();
    const std::string mode = entry.mode.toStdString();
    auto same = [](const nlohmann::ordered_json& record, const char* member, long long value) {
        const auto it = record.find(member);
        return it != record.end() && it->is_number_integer() && it->get<long long>() == value;
    };
    for (const auto& record : *history) {
        if (!record.is_object())
            continue;
        const auto stamp = record.find("timestamp");
        const auto record_mode = record.find("mode");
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

}  // namespace quelvo
