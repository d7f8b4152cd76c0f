/*
 * Writes a complete new copy beside the target and renames it over the old file, so the target's
 * name never stands for a half-written file. A ReplacingFile goes through open(), write() as often
 * as needed, then commit(); an error on the way is kept in error_ and turns the commit into a
 * discard. Whatever was not renamed is removed by discard(), which the destructor also calls.
 * replace_file runs this whole cycle afresh for each try, and is_replacing_temporary recognizes
 * names built from the same suffix rule.
 */
#include "records/replacing_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quelvo {

namespace {

// Shared by random_suffix and is_replacing_temporary; the two must agree, or leftover temporaries
// would no longer be recognized.
constexpr int SUFFIX_LENGTH = 6;

// Six letters and digits, never all lower-case letters (see is_replacing_temporary).
QString random_suffix() {
    static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    // About 1 draw in 184 is all lower-case, (26/62)^6, and is drawn again, because
    // is_replacing_temporary would not accept such a name.
    do {
        suffix.clear();
        for (int i = 0; i < SUFFIX_LENGTH; ++i)
            suffix += QLatin1Char(LETTERS[QRandomGenerator::global()->bounded(62)]);
    } while (std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) { return c.isLower(); }));
    return suffix;
}

#ifdef _WIN32
const wchar_t* native(const QString& path) {
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// Reads the thread's last error code, so it must be called before another system call can
// overwrite it.
QString last_error() {
    return qt_error_string(static_cast<int>(GetLastError()));
}

// The errors with which Windows refuses to replace a file that another process holds open.
bool is_busy(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
           error == ERROR_LOCK_VIOLATION;
}
#else
QString last_error() {
    return qt_error_string(errno);
}

// Flushes the folder's entries, so that a rename in it survives a power cut. A file system that
// cannot sync a folder (EINVAL) has nothing more to offer.
void sync_folder(const QString& folder) {
    // Best effort: failures are ignored, since the rename this follows has already taken place.
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
#endif

}  // namespace

ReplacingFile::ReplacingFile(QString target) : target_(std::move(target)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::open() {
#if defined(O_TMPFILE)
    // On Linux the bytes go to an unnamed file first, which is linked in under a temporary
    // name only at the commit: a process killed while writing leaves nothing behind.
    if (::access("/proc/self/fd", X_OK) == 0) {
        // The unnamed file is made in the target's own folder because a hard link, and later the
        // rename, cannot cross file systems. Where the file system does not support O_TMPFILE,
        // control falls through to the named temporary below.
        const int fd = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                              O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = true;
            keep_permissions();
            return true;
        }
    }
#endif
    // A name that is already taken leads to another random one, up to 100 times; any other error
    // ends the attempt at once.
    for (int tries = 0; tries < 100; ++tries) {
        const QString candidate = target_ + QLatin1Char('.') + random_suffix();
#ifdef _WIN32
        HANDLE handle =
            CreateFileW(native(QDir::toNativeSeparators(candidate)), GENERIC_WRITE, FILE_SHARE_READ,
                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = handle;
            temporary_ = candidate;
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            error_ = last_error();
            return false;
        }
#else
        // O_EXCL makes the creation fail when the name exists, even as a link, so an existing file
        // is never opened or cut.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            fd_ = fd;
            temporary_ = candidate;
            keep_permissions();
            return true;
        }
        if (errno != EEXIST) {
            error_ = last_error();
            return false;
        }
#endif
    }
    error_ = QStringLiteral("no free temporary name beside the file");
    return false;
}

#ifndef _WIN32
void ReplacingFile::keep_permissions() {
    // The new copy keeps the old file's permissions, as an edit in place would.
    struct stat old {};
    // When there is no old file, the mode stays 0666 less the umask from open(). The mask 07777
    // drops the file type bits and keeps the permission, set-id and sticky bits; fchmod is not
    // subject to the umask.
    if (::stat(QFile::encodeName(target_).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
}

// Gives the unnamed file a temporary name beside the target.
bool ReplacingFile::link_unnamed() {
    // An unnamed file has no path of its own; its entry in /proc/self/fd is a link to it, which
    // AT_SYMLINK_FOLLOW makes linkat follow. This is why open() checks that folder first.
    const QByteArray source = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int tries = 0; tries < 100; ++tries) {
        const QString candidate = target_ + QLatin1Char('.') + random_suffix();
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD,
                     QFile::encodeName(candidate).constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = candidate;
            return true;
        }
        if (errno != EEXIST) {
            error_ = last_error();
            return false;
        }
    }
    error_ = QStringLiteral("no free temporary name beside the file");
    return false;
}
#endif

bool ReplacingFile::opened() const {
#ifdef _WIN32
    return handle_ != nullptr;
#else
    return fd_ >= 0;
#endif
}

bool ReplacingFile::write(const char* data, qint64 size) {
    if (failed_ || !opened())
        return false;
    qint64 offset = 0;
    while (offset < size) {
        // Capped at 1 GiB so that the size fits the DWORD that WriteFile takes: 2.5 GiB go out as
        // 1, 1 and 0.5 GiB if each call takes its whole chunk.
        const qint64 chunk = std::min<qint64>(size - offset, 1 << 30);
#ifdef _WIN32
        DWORD wrote = 0;
        if (!WriteFile(handle_, data + offset, static_cast<DWORD>(chunk), &wrote, nullptr) ||
            wrote == 0) {
            error_ = last_error();
            failed_ = true;
            return false;
        }
#else
        const ssize_t wrote = ::write(fd_, data + offset, static_cast<size_t>(chunk));
        // A signal interrupted the call before anything was written, so the same chunk is tried
        // again.
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            error_ = wrote < 0 ? last_error() : QStringLiteral("nothing could be written");
            failed_ = true;
            return false;
        }
#endif
        // A call may take fewer bytes than asked; the loop goes on from what was really written.
        offset += wrote;
        written_ += wrote;
    }
    return true;
}

void ReplacingFile::cancelWriting() {
    // An earlier write error is the more useful reason and is kept.
    if (!failed_)
        error_ = QStringLiteral("the writing was cancelled");
    failed_ = true;
}

ReplaceOutcome ReplacingFile::commit() {
    if (!opened()) {
        if (error_.isEmpty())
            error_ = QStringLiteral("the file was not opened");
        return ReplaceOutcome::Failed;
    }
    if (failed_) {
        discard();
        return ReplaceOutcome::Failed;
    }
#ifdef _WIN32
    if (!FlushFileBuffers(handle_)) {
        error_ = last_error();
        discard();
        return ReplaceOutcome::Failed;
    }
    // The handle was opened without FILE_SHARE_DELETE, so the rename would be refused while it is
    // open.
    close_handle();
    if (!MoveFileExW(native(QDir::toNativeSeparators(temporary_)),
                     native(QDir::toNativeSeparators(target_)),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Saved before discard(), whose own system calls may change the last error.
        const DWORD error = GetLastError();
        error_ = qt_error_string(static_cast<int>(error));
        discard();
        return is_busy(error) ? ReplaceOutcome::Busy : ReplaceOutcome::Failed;
    }
#else
    // The data is flushed before the file gets any name, so the rename cannot put a name on bytes
    // that are not yet on the disk. link_unnamed sets its own error_; only a failed fsync leaves
    // it empty here.
    if (::fsync(fd_) != 0 || (unnamed_ && !link_unnamed())) {
        if (error_.isEmpty())
            error_ = last_error();
        discard();
        return ReplaceOutcome::Failed;
    }
    close_handle();
    if (::rename(QFile::encodeName(temporary_).constData(),
                 QFile::encodeName(target_).constData()) != 0) {
        error_ = last_error();
        discard();
        return ReplaceOutcome::Failed;
    }
    sync_folder(QFileInfo(target_).absolutePath());
#endif
    // The temporary name no longer exists; clearing it leaves the destructor nothing to remove.
    temporary_.clear();
    return ReplaceOutcome::Replaced;
}

// May be called repeatedly, as the handle is reset. For an unnamed file that was never linked,
// closing is also what frees it.
void ReplacingFile::close_handle() {
#ifdef _WIN32
    if (handle_) {
        CloseHandle(handle_);
        handle_ = nullptr;
    }
#else
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
#endif
}

void ReplacingFile::discard() {
    close_handle();
    if (!temporary_.isEmpty()) {
        QFile::remove(temporary_);
        temporary_.clear();
    }
}

ReplaceOutcome replace_file(const QString& target, const std::string& bytes, int busy_ms,
                            QString& reason) {
    QElapsedTimer waited;
    waited.start();
    // The pause doubles from 10 ms up to 200 ms. With busy_ms at 100, and ignoring the work
    // itself, tries start at 0, 10, 30, 70 and 150 ms, and the last returns even if still Busy.
    // Only the Windows commit reports Busy, so elsewhere there is one try.
    for (unsigned long pause = 10;; pause = std::min(pause * 2, 200UL)) {
        ReplacingFile file(target);
        if (!file.open() || !file.write(bytes.data(), static_cast<qint64>(bytes.size()))) {
            reason = file.errorString();
            return ReplaceOutcome::Failed;
        }
        const ReplaceOutcome outcome = file.commit();
        if (outcome != ReplaceOutcome::Busy || waited.elapsed() >= busy_ms) {
            reason = file.errorString();
            return outcome;
        }
        QThread::msleep(pause);
    }
}

bool is_replacing_temporary(const QString& name, const QString& target_name) {
    // The length is compared first, which keeps the index of the dot in range. For "a.json", the
    // name "a.json.x7Kq2b" passes and "a.json.backup" does not.
    if (name.size() != target_name.size() + 1 + SUFFIX_LENGTH || !name.startsWith(target_name) ||
        name[target_name.size()] != QLatin1Char('.'))
        return false;
    const auto suffix = name.cbegin() + target_name.size() + 1;
    // A plain lower-case word ("backup", "broken") is somebody's name for a copy, not a random
    // suffix of ours.
    return std::all_of(suffix, name.cend(),
                       [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }) &&
           !std::all_of(suffix, name.cend(), [](QChar c) { return c.isLower(); });
}

}  // namespace quelvo
