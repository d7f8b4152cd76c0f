#pragma once

#include <QString>

namespace quelvo {

class QUELVO_PRO;

// The previous attempts of the student at `exam_key` plus one. A failure of the statistics
// store counts as no previous attempt, so the exam still starts.
int next_attempt_number(QUELVO_PRO& portal, const QString& exam_key);

}  // namespace quelvo
