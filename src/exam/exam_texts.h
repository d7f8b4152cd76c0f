#pragma once

// Texts about an exam in progress that more than one screen writes.

#include <QString>

namespace quelvo {

// A duration as "HH:MM:SS" (hours past 99 take more digits); a negative one reads 00:00:00.
QString clock_text(qint64 seconds);

// "Attempted: 12 / 100": the answered questions of the exam.
QString attempted_text(int attempted, int count);

}  // namespace quelvo
