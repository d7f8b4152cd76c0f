#pragma once

// The student's study sittings, read back from their per-question records (a study sitting
// is not an exam attempt: the statistics file never holds it).

#include "records/progress_db.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace quelvo {

struct StudySitting {
    QString exam_key;
    QDateTime taken_at;
    int questions = 0;
    int answered = 0;
    int correct = 0;
};

// The newest `limit` study sittings, newest first; nothing on a read failure.
std::optional<std::vector<StudySitting>> study_sittings(ProgressDb& db, const QString& student,
                                                        int limit = 10);

}  // namespace quelvo
