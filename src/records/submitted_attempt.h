#pragma once

#include "bank/exam_result.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace quelvo {

// The write-ahead record of one submission: everything that the statistics file and the
// per-question records are made from.
struct SubmittedAttempt {
    qint64 attempt_id = 0;  // the sitting's token
    QString student;        // the name as typed
    QString exam_key;
    QString mode;
    QString subject;     // the exam's display name, for questions without a source subject
    QDateTime taken_at;  // the history record's timestamp, to whole seconds
    ExamResult figures;
    int attempt_number = 0;  // the attempt this is at exam_key
    std::optional<nlohmann::ordered_json> analytics;
    std::vector<QString> answers;
};

}  // namespace quelvo
