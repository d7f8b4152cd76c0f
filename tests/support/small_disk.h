#pragma once

// A small tmpfs that a test mounts over a temporary folder (root only), to meet a really full
// disk. Tests skip with REQUIRE_MOUNTED where it cannot be mounted (not root, or a Windows
// process, which has no way to mount one).

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/statvfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quelvo::testing {

// A tmpfs of the given size ("128k") mounted for the test and unmounted after it.
class SmallDisk {
  public:
    explicit SmallDisk(const char* size) {
#ifdef _WIN32
        Q_UNUSED(size);
        why_ = QStringLiteral("a Windows process cannot mount a tmpfs");
#else
        const QByteArray where = QFile::encodeName(dir_.path());
        const QByteArray options = QByteArray("size=") + size;
        mounted_ = ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted_)
            why_ = QString::fromLocal8Bit(std::strerror(errno));
#endif
    }
    ~SmallDisk() {
#ifndef _WIN32
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
    }
    bool mounted() const {
        return mounted_;
    }
    QString folder() const {
        return dir_.path();
    }
    // Makes the mounted disk read-only, or writable again.
    bool remount(bool read_only) const {
#ifdef _WIN32
        Q_UNUSED(read_only);
        return false;
#else
        const unsigned long flags = static_cast<unsigned long>(MS_REMOUNT) |
                                    (read_only ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
        return mounted_ && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                                   flags, nullptr) == 0;
#endif
    }
    QString why() const {
        return why_;
    }
    QString path(const QString& name) const {
        return dir_.filePath(name);
    }
    QString stats() const {
        return path(QStringLiteral("quelvo_stats.json"));
    }

    qint64 free_bytes() const {
#ifdef _WIN32
        return 0;
#else
        struct statvfs st {};
        ::statvfs(QFile::encodeName(dir_.path()).constData(), &st);
        return static_cast<qint64>(st.f_bavail) * static_cast<qint64>(st.f_frsize);
#endif
    }
    // Fills the disk until `leave` bytes are free (or it is full).
    void fill_leaving(qint64 leave) const {
        QFile filler(path(QStringLiteral("fill")));
        filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        const QByteArray chunk(256, 'x');
        qint64 to_write = free_bytes() - leave;
        while (to_write > 0) {
            const qint64 wrote = filler.write(chunk.constData(), std::min<qint64>(256, to_write));
            if (wrote <= 0)
                break;
            to_write -= wrote;
        }
    }
    void clear() const {
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(path(name));
    }
    QStringList entries() const {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

#define REQUIRE_MOUNTED(disk)                                                                   \
    do {                                                                                        \
        if (!(disk).mounted())                                                                  \
            GTEST_SKIP() << "a tmpfs could not be mounted here (" << (disk).why().toStdString() \
                         << "); the full-disk test needs a root Linux process";                 \
    } while (false)

}  // namespace quelvo::testing
