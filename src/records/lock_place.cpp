#include "records/lock_place.h"

#include "records/regular_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace quelvo {

namespace {

// How old an empty lock file must be before it counts as left behind: a live QLockFile writes
// its process number within microseconds of creating the file.
constexpr qint64 EMPTY_LOCK_GRACE_MS = 2000;

// Whether the lock file's first bytes name a process, as QLockFile writes them ("<pid>\n...").
bool names_a_process(const QByteArray& head) {
    const qsizetype line_end = head.indexOf('\n');
    if (line_end <= 0)
        return false;
    bool number = false;
    head.left(line_end).toLongLong(&number);
    return number;
}

bool old_enough(const QFileInfo& info) {
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    return std::llabs(age) >= EMPTY_LOCK_GRACE_MS;
}

#ifndef _WIN32
// Removes the empty lock when no live process holds it. The file is opened without following
// a link and without blocking, checked to be the one looked at, and removed while this
// process holds its flock(), so a QLockFile that takes it meanwhile is not robbed.
bool remove_unheld(const QByteArray& native, const struct stat& seen) {
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool removed = false;
    if (::fstat(fd, &st) == 0 && st.st_dev == seen.st_dev && st.st_ino == seen.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        char head[64];
        const ssize_t got = ::pread(fd, head, sizeof head, 0);
        if (got >= 0 && !names_a_process(QByteArray(head, static_cast<qsizetype>(got))))
            removed = ::unlink(native.constData()) == 0;
    }
    ::close(fd);
    return removed;
}
#endif

}  // namespace

LockPlaceCheck check_lock_place(const QString& lock_path) {
    LockPlaceCheck check;
#ifdef _WIN32
    const QFileInfo info(lock_path);
    if (info.isSymLink() || info.isJunction()) {
        check.place = LockPlace::NotRegular;
        check.reason = QStringLiteral("it is a link, not a regular file");
        return check;
    }
    if (!info.exists())
        return check;
    if (!info.isFile()) {
        check.place = LockPlace::NotRegular;
        check.reason = info.isDir() ? QStringLiteral("it is a folder, not a file")
                                    : QStringLiteral("it is not a regular file");
        return check;
    }
    check.place = LockPlace::Regular;
    if (info.size() < 64 && old_enough(info)) {
        QFile file(lock_path);
        QByteArray head;
        if (file.open(QIODevice::ReadOnly)) {
            head = file.read(64);
            file.close();
        }
        // A live holder keeps the file open without delete sharing: removing it fails then.
        if (!names_a_process(head) && QFile::remove(lock_path))
            check.place = LockPlace::Free;
    }
    return check;
#else
    const QByteArray native = QFile::encodeName(lock_path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return check;
    if (S_ISLNK(st.st_mode)) {
        check.place = LockPlace::NotRegular;
        check.reason = QStringLiteral("it is a link, not a regular file");
        return check;
    }
    if (!S_ISREG(st.st_mode)) {
        check.place = LockPlace::NotRegular;
        check.reason = not_regular_reason(st.st_mode);
        return check;
    }
    check.place = LockPlace::Regular;
    if (st.st_size < 64 && old_enough(QFileInfo(lock_path)) && remove_unheld(native, st))
        check.place = LockPlace::Free;
    return check;
#endif
}

}  // namespace quelvo
