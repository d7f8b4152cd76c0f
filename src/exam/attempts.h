#pragma once

#include "console/line_sink.h"

#include <QString>

#include <functional>

namespace quelvo {

// The previous attempts at `exam_key` (as `previous_attempts` counts them) plus one. A failure
// to count them is reported as one "[WARN]" line on `sink` and counts as no previous attempt,
// so the exam still starts.
int next_attempt_number(const QString& exam_key, const std::function<int()>& previous_attempts,
                        const LineSink& sink);

}  // namespace quelvo
