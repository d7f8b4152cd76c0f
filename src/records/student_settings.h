#pragma once

// A student's own settings in table student_setting of the progress database: the exam text
// size, whether the exam screen's walkthrough was offered, and (through question_memory.h) the
// exam date.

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
// Removes the setting (a later read gives "").
bool clear_student_setting(ProgressDb& db, const QString& student, const QString& name);

}  // namespace quelvo
