/*
 * Appends timestamped lines to a file, moving it aside first when the next line would make it too
 * large. One mutex covers the size check, the rotation, the append and the flag that limits
 * failure reports to one. A failed append hands back its reason, and the report goes out once the
 * lock is released.
 */
#include "console/log_file.h"

#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quelvo {

namespace {

QString rotated(const QString& path, int n) {
    return path + QLatin1Char('.') + QString::number(n);
}

}  // namespace

LogFile::LogFile(QString path, Clock clock, LineSink trouble)
    : path_(std::move(path)), clock_(std::move(clock)), trouble_(std::move(trouble)) {}

void LogFile::write(const QString& line) {
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    const QByteArray bytes =
        (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line + QLatin1Char('\n')).toUtf8();
    QString reason;
    bool written = false;
    {
        std::lock_guard lock(mutex_);
        const QFileInfo info(path_);
        // An empty file is not rotated, so a line longer than MAX_BYTES still gets written, into a
        // fresh file.
        if (info.isFile() && info.size() > 0 && info.size() + bytes.size() > MAX_BYTES)
            rotate();
        written = append(bytes, reason);
        if (written || trouble_reported_)
            return;
        trouble_reported_ = true;
    }
    // Reported outside the lock, so that a trouble sink which writes to this same log does not
    // deadlock on the mutex.
    const QString report =
        QStringLiteral("[WARN] Could not write the log file %1: %2").arg(path_, reason);
    (trouble_ ? trouble_ : stdout_sink())(report);
}

void LogFile::rotate() {
    // QFile::rename does not replace an existing file, so the names are freed from the top down:
    // with KEPT at 3, .3 is removed, .2 becomes .3, .1 becomes .2, and the current file becomes
    // .1.
    QFile::remove(rotated(path_, KEPT));
    for (int n = KEPT - 1; n >= 1; --n)
        QFile::rename(rotated(path_, n), rotated(path_, n + 1));
    QFile::rename(path_, rotated(path_, 1));
}

bool LogFile::append(const QByteArray& bytes, QString& reason) {
    // Opened for each line, so that two copies of the application share the file and its
    // rotation, and closed at once, so that Windows can rename it.
#ifdef _WIN32
    QFile file(path_);
    if (!file.open(QIODevice::Append)) {
        reason = file.errorString();
        return false;
    }
    // QFile buffers what it is given, so a full disk may only show when it is flushed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        reason = file.errorString();
        return false;
    }
    return true;
#else
    // Not following a link and not waiting on a pipe put in its place; one write() of the
    // whole line, which O_APPEND keeps whole beside another copy's lines.
    const int fd =
        ::open(QFile::encodeName(path_).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = qt_error_string(errno);
        return false;
    }
    struct stat st {};
    // Checked on the open descriptor, so the file tested is the very one written to.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        reason = QStringLiteral("it is not a regular file");
    } else {
        const ssize_t wrote = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        ok = wrote == static_cast<ssize_t>(bytes.size());
        if (!ok)
            reason = wrote < 0 ? qt_error_string(errno) : QStringLiteral("the disk is full");
    }
    ::close(fd);
    return ok;
#endif
}

LineSink log_file_sink(std::shared_ptr<LogFile> log) {
    return [log = std::move(log)](const QString& line) { log->write(line); };
}

LineSink both_sinks(LineSink first, LineSink second) {
    return [first = std::move(first), second = std::move(second)](const QString& line) {
        if (first)
            first(line);
        if (second)
            second(line);
    };
}

}  // namespace quelvo
