#pragma once

// A student's own settings in table student_setting of the progress database (besides the
// exam date of question_memory.h): the exam text size, and whether the exam screen's
// walkthrough was offered.

#include "records/progress_db.h"

#include <QString>

#include <optional>

namespace quelvo {

inline const QString TEXT_SIZE_SETTING = QStringLiteral("text_size");
inline const QString WALKTHROUGH_OFFERED_SETTING = QStringLiteral("walkthrough_offered");

// The setting's value: "" when it is not set, nothing on a read failure.
std::optional<QString> student_setting(ProgressDb& db, const QString& student, const QString& name);
bool set_student_setting(ProgressDb& db, const QString& student, const QString& name,
                         const QString& value);

}  // namespace quelvo
