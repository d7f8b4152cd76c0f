#pragma once

// Where a file that cannot be read is kept instead of being overwritten.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace quelvo {

// Whether something (a file, a folder, a link, even a dangling one) stands at the path.
bool path_taken(const QString& path);

// "<path>.unreadable-<yyyyMMdd-HHmmss>" of `at`, beside the file, or that name with "-2",
// "-3" … after it while `taken` says the name is in use.
QString set_aside_name(const QString& path, const QDateTime& at,
                       const std::function<bool(const QString&)>& taken = path_taken);

}  // namespace quelvo
