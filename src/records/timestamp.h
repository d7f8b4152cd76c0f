#pragma once

// The one form every record keeps a time in: the local time to whole seconds, as
// "2025-03-07T14:05:09" (the statistics file, the sitting files, the progress database).

#include <QDateTime>
#include <QLatin1String>
#include <QString>

namespace quelvo {

inline constexpr QLatin1String TIMESTAMP_FORMAT("yyyy-MM-dd'T'HH:mm:ss");

inline QString timestamp_text(const QDateTime& at) {
    return at.toString(TIMESTAMP_FORMAT);
}

// An invalid time for text in any other form.
inline QDateTime timestamp_from(const QString& text) {
    return QDateTime::fromString(text, TIMESTAMP_FORMAT);
}

}  // namespace quelvo
