#pragma once

// The names of the exams and of their modes, and the sizes of their question sets. A practice
// exam is keyed by its subject's name; the Simulation Exam and the REAL EXAM by these keys.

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

// Question counts.
inline constexpr int PRACTICE_SET_SIZE = 100;
inline constexpr int SIMULATION_SIZE = 100;
inline constexpr int REAL_EXAM_SIZE = 70;
inline constexpr int REAL_EXAM_GENERAL_SHARE = 40;     // drawn from the General subjects
inline constexpr int REAL_EXAM_PROFESSION_SHARE = 30;  // drawn from the Professional subject
inline constexpr int REAL_EXAM_GENERAL_SUBJECTS = 4;   // General subjects the student ticks

// Countdown lengths in seconds: the REAL EXAM runs 45 minutes, every other exam 60.
inline constexpr int REAL_EXAM_SECONDS = 2700;
inline constexpr int EXAM_SECONDS = 3600;

}  // namespace quelvo
