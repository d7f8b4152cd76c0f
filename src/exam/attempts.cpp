/*
 * Turns the count of earlier attempts into the next number: 2 counted gives 3, and whatever the
 * callback throws is caught and ends in 1.
 */
#include "exam/attempts.h"

#include <exception>

namespace quelvo {

int next_attempt_number(const QString& exam_key, const std::function<int()>& previous_attempts,
                        const LineSink& sink) {
    try {
        return previous_attempts() + 1;
    } catch (const std::exception& error) {
        if (sink)
            sink(QStringLiteral("[WARN] Could not read previous attempts of %1: %2")
                     .arg(exam_key, QString::fromUtf8(error.what())));
    } catch (...) {
        // Something thrown that is not a std::exception carries no text to report.
        if (sink)
            sink(QStringLiteral("[WARN] Could not read previous attempts of %1").arg(exam_key));
    }
    return 1;
}

}  // namespace quelvo
