#pragma once

// A student's attempts made on other PCs of the centre, as the centre server gives them back:
// kept on this PC in the progress database (table centre_attempt, keyed by the attempt's key)
// so that they are there before the server answers and while it is out of reach, and joined
// to this PC's statistics for the student's history. The statistics file itself never holds
// them: it keeps what was sat here.

#include "bank/exam_result.h"
#include "records/progress_db.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quelvo {

struct OtherPcAttempt {
    QString key;  // the attempt's key on the centre server
    QString exam_key;
    QString mode;
    QDateTime taken_at;  // that PC's local time, to whole seconds
    ExamResult figures;
    QString pc;
};

// The attempt of the query's row, whose columns are: key, exam_key, mode, taken_at
// (yyyy-MM-ddTHH:mm:ss), total, attempted, correct, wrong, score_percent, pc.
OtherPcAttempt other_pc_attempt_of(const QSqlQuery& row);

// Keeps the attempts of `student` (as filed in the statistics) that this PC does not have yet;
// one already kept is left as it is. False on a write failure.
bool keep_other_pc_attempts(ProgressDb& db, const QString& student,
                            const std::vector<OtherPcAttempt>& attempts);

// The attempts kept for `student`, oldest first; nothing on a read failure.
std::optional<std::vector<OtherPcAttempt>> kept_other_pc_attempts(ProgressDb& db,
                                                                  const QString& student);

// The student's statistics node with the other PCs' attempts joined in: each one once (an
// attempt of this PC's history, with the same time, figures and mode, is not added again; nor
// is a key seen twice), in its exam's history at its place by date, and the attempt count,
// best and last score of that exam counted with them. An exam sat only elsewhere gets an
// entry of its own. Without other attempts the node is returned as it is.
nlohmann::ordered_json with_other_pc_attempts(const nlohmann::ordered_json& student_node,
                                              const std::vector<OtherPcAttempt>& attempts);

}  // namespace quelvo
