/*
 * Opens the statistics store on first use and passes the current student's reads and results to
 * it. Reads and recording go through _ensure_stats_loaded() first, so callers need no set-up call.
 */
#include "portal/student_portal.h"

#include "exam/attempts.h"
#include "records/stats_store.h"

#include <QDir>

namespace quelvo {

void QUELVO_PRO::_ensure_stats_loaded() {
    // Once both are set the path stays fixed, even if the working directory, stats_dir()'s
    // fallback, changes later.
    if (exam_stats && !_stats_path.isEmpty())
        return;
    _stats_path = QDir(stats_dir()).filePath(QStringLiteral("quelvo_stats.json"));
    exam_stats = std::make_unique<StatsStore>(
        _stats_path, [this] { return now(); }, console_);
}

void QUELVO_PRO::_save_stats() {
    // Saving never opens a store: with none loaded, nothing happens.
    if (exam_stats)
        exam_stats->save();
}

const nlohmann::ordered_json& QUELVO_PRO::_get_student_stats_node() {
    _ensure_stats_loaded();
    return exam_stats->student_node(student_name);
}

AttemptFigures QUELVO_PRO::_get_attempt_info(const QString& exam_key) {
    _ensure_stats_loaded();
    return exam_stats->attempt_info(student_name, exam_key);
}

int QUELVO_PRO::_next_attempt_number(const QString& exam_key) {
    return next_attempt_number(
        exam_key, [&] { return _get_attempt_info(exam_key).attempts; }, console_);
}

void QUELVO_PRO::record_exam_result(const QString& exam_key, const ExamResult& result,
                                    const QString& mode,
                                    const std::optional<SimulationAnalytics>& analytics) {
    _ensure_stats_loaded();
    // The number the store returns replaces the one the sitting held until now.
    sitting_.current_attempt_number =
        exam_stats->record_exam_result(student_name, {exam_key, result, mode, analytics});
}

}  // namespace quelvo
