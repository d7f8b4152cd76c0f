/*
 * Finds a free name for a file that is to be kept, counting upwards while names are in use.
 */
#include "records/set_aside.h"

#include <QFileInfo>

namespace quelvo {

bool path_taken(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one.
    return info.exists() || info.isSymLink();
}

QString set_aside_name(const QString& path, const QDateTime& at,
                       const std::function<bool(const QString&)>& taken) {
    const QString base =
        path + QStringLiteral(".unreadable-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int n = 2; taken(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    return target;
}

}  // namespace quelvo
