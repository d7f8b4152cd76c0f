/*
 * Formats exam progress for display, for example 3725 seconds as 01:02:05.
 */
#include "exam/exam_texts.h"

#include <algorithm>

namespace quelvo {

QString clock_text(qint64 seconds) {
    // Clamped before the split, since the remainders of a negative number would be negative too.
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString attempted_text(int attempted, int count) {
    return QStringLiteral("Attempted: %1 / %2").arg(attempted).arg(count);
}

}  // namespace quelvo
