#pragma once

// The sizes of the exams' question sets and their countdowns; the exams' keys and modes come
// with them.

#include "bank/exam_names.h"

namespace quelvo {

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
