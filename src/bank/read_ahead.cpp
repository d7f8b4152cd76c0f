#include "bank/read_ahead.h"

#include "bank/bank_file_reader.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelvo {

#ifdef Q_OS_LINUX

void read_ahead(const QString& path) {
    // The kind is checked before opening, as the reader does: opening a device can have
    // effects of its own.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > MAX_BANK_FILE_BYTES)
        return;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MAX_BANK_FILE_BYTES)
        (void)::posix_fadvise(fd, 0, info.st_size, POSIX_FADV_WILLNEED);
    ::close(fd);
}

#else

void read_ahead(const QString&) {}

#endif

}  // namespace quelvo
