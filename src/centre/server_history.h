#pragma once

// The attempts a student made on the centre's other PCs, read back from the centre server's
// table attempt, so that the student's history is the same on every PC.

#include "records/other_pc_attempts.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace quelvo {

// The attempts of `student` (as filed in the statistics) sat at any PC but `this_pc`, oldest
// first; nothing on a read failure.
std::optional<std::vector<OtherPcAttempt>> attempts_elsewhere(QSqlDatabase& server,
                                                              const QString& student,
                                                              const QString& this_pc, QString* why);

}  // namespace quelvo
