/*
 * Opens and reads a file only if it is a regular one, with an upper limit on its size.
 * open_regular_file sorts the path into missing, not regular, failed or opened; read_regular_file
 * builds on it and turns the outcome into a status with the bytes or a reason. Outside Windows the
 * type is checked on the descriptor already open, so the check and the reading concern the same
 * file.
 */
#include "records/regular_file.h"

#include <QFileInfo>

#include <algorithm>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quelvo {

#ifndef Q_OS_WIN
// Expects the st_mode value of a stat call; the last text covers types that none of the tests
// names.
QString not_regular_reason(unsigned mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe (FIFO), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("it is not a regular file");
}
#endif

// `reason` is filled for NotRegular and Failed but left alone for Missing, which callers can treat
// as an ordinary case.
OpenOutcome open_regular_file(const QString& path, QFile& file, QString& reason) {
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists())
        return OpenOutcome::Missing;
    if (!info.isFile()) {
        reason = info.isDir() ? QStringLiteral("it is a folder, not a file")
                              : QStringLiteral("it is not a regular file");
        return OpenOutcome::NotRegular;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Opened;
#else
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking: opening a FIFO for reading then returns at once instead of waiting for a
    // writer. A regular file reads the same either way.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Copied at once, because later calls may overwrite errno.
        const int error = errno;
        // Only a path that does not exist counts as missing; a refused permission, for example, is
        // a failure with a reason.
        if (error == ENOENT)
            return OpenOutcome::Missing;
        reason = QString::fromLocal8Bit(std::strerror(error));
        return OpenOutcome::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISREG(st.st_mode) ? QString::fromLocal8Bit(std::strerror(errno))
                                     : not_regular_reason(st.st_mode);
        ::close(fd);
        return OpenOutcome::NotRegular;
    }
    // The flag was needed only for the opening, so it is taken off again before QFile gets the
    // descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    // With AutoCloseHandle, `file` owns the descriptor once this succeeds and closes it; until
    // then each early return has to close it here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString();
        ::close(fd);
        return OpenOutcome::Failed;
    }
    return OpenOutcome::Opened;
#endif
}

RegularFileRead read_regular_file(const QString& path, qint64 max_bytes) {
    RegularFileRead result;
    QFile file;
    switch (open_regular_file(path, file, result.reason)) {
        case OpenOutcome::Missing:
            result.status = RegularFileRead::Status::Missing;
            return result;
        case OpenOutcome::NotRegular:
        case OpenOutcome::Failed:
            result.status = RegularFileRead::Status::Unreadable;
            return result;
        case OpenOutcome::Opened:
            break;
    }
    result.size = file.size();
    // Turns away a file already too large before any of it is read; `size` still tells the caller
    // how large it is.
    if (result.size > max_bytes) {
        result.status = RegularFileRead::Status::TooLarge;
        return result;
    }
    // One byte past the size found (and never past the limit), so a file that grows after the
    // size check is still caught without reading all of it.
    result.bytes = file.read(std::min(result.size, max_bytes) + 1);
    // Getting more than `size` bytes means the file has grown, so reading goes on up to one byte
    // past the limit. With a limit of 100 and a size of 10, the first read asks for 11 bytes and
    // the second for up to 90 more.
    if (result.bytes.size() > result.size && result.bytes.size() <= max_bytes)
        result.bytes += file.read(max_bytes + 1 - result.bytes.size());
    // Checked before the length, so that a read broken off halfway is reported as unreadable and
    // its partial bytes are dropped.
    if (file.error() != QFileDevice::NoError) {
        result.status = RegularFileRead::Status::Unreadable;
        result.reason = file.errorString();
        result.bytes.clear();
        return result;
    }
    // The extra byte arrived, so the file outgrew the limit while being read. `size` becomes the
    // number of bytes read, which the file's real size may exceed.
    if (result.bytes.size() > max_bytes) {
        result.status = RegularFileRead::Status::TooLarge;
        result.size = result.bytes.size();
        result.bytes.clear();
        return result;
    }
    result.status = RegularFileRead::Status::Read;
    return result;
}

}  // namespace quelvo
