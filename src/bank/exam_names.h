#pragma once

// The names of the composed exams and of the modes an exam is recorded with: the exam set-ups,
// the records and the reports all carry them. A practice exam is keyed by its subject's name.

#include <QString>

namespace quelvo {

// Keys of the two composed exams: the current subject, the statistics key and the report's
// subject all carry them.
inline const QString SIMULATION_EXAM = QStringLiteral("Simulation Exam");
inline const QString REAL_EXAM = QStringLiteral("REAL EXAM");

// The mode recorded with each result.
inline const QString MODE_PRACTICE = QStringLiteral("practice");
inline const QString MODE_SIMULATION = QStringLiteral("simulation");
inline const QString MODE_REAL = QStringLiteral("real");
// A sitting with the answers shown at once: no exam attempt (records/study_sittings.h).
inline const QString MODE_STUDY = QStringLiteral("study");

// Whether `mode` is one an exam attempt is recorded with (a study sitting's is not).
inline bool is_exam_mode(const QString& mode) {
    return mode == MODE_PRACTICE || mode == MODE_SIMULATION || mode == MODE_REAL;
}

}  // namespace quelvo
