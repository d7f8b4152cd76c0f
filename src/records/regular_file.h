#pragma once

// Reading a file that must be an ordinary file: a FIFO, a device or a folder put in its place
// is refused without blocking, and a file above a size limit is refused without being read.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quelvo {

enum class OpenOutcome { Opened, Missing, NotRegular, Failed };

// Opens the path for reading when it is a regular file (a link to one counts). On POSIX the
// file is opened without blocking and its type checked on the open handle, so a FIFO swapped in
// between cannot hang the caller. `reason` says why when the outcome is not Opened.
OpenOutcome open_regular_file(const QString& path, QFile& file, QString& reason);

struct RegularFileRead {
    enum class Status { Missing, Unreadable, TooLarge, Read };
    Status status = Status::Missing;
    QByteArray bytes;  // Read: the whole file
    qint64 size = 0;   // TooLarge: the size found
    QString reason;    // Unreadable, TooLarge: why
};

#ifndef Q_OS_WIN
// Why a file of this st_mode is not a regular file ("it is a pipe (FIFO), not a regular file").
QString not_regular_reason(unsigned mode);
#endif

// The whole file, when it is a regular file of at most `max_bytes`.
RegularFileRead read_regular_file(const QString& path, qint64 max_bytes);

}  // namespace quelvo
