#pragma once

// Replacing a file by a complete new copy, durably: the bytes go to a new temporary file beside
// the target (<name>.XXXXXX; on Linux an unnamed file that gets that name only once it is
// complete), which is flushed to the disk and then renamed over the target;
// the rename itself is flushed too (the folder on POSIX, MOVEFILE_WRITE_THROUGH on Windows), so
// that after a power cut the folder holds either the old file or the new one, and never an
// older one than a reader was already shown.

#include <QByteArray>
#include <QString>

#include <string>

namespace quelvo {

enum class ReplaceOutcome {
    Replaced,
    // Windows refused the rename because another program has the target open (a reader, an
    // antivirus scanner): the same commit may well succeed a moment later.
    Busy,
    Failed,
};

class ReplacingFile {
  public:
    explicit ReplacingFile(QString target);
    // A temporary file that was not renamed over the target is removed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; false with errorString() when it cannot be made.
    bool open();
    // Writes all bytes, or fails (a full disk fails the write that meets it).
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Marks the writing as failed: the commit then removes the temporary file and leaves the
    // target as it was.
    void cancelWriting();
    // Flushes the temporary file, renames it over the target and flushes the rename.
    ReplaceOutcome commit();

    QString errorString() const { return error_; }
    qint64 written() const { return written_; }

  private:
    bool opened() const;
    void close_handle();
    void discard();
#ifndef _WIN32
    void keep_permissions();
    bool link_unnamed();
    bool unnamed_ = false;  // Linux: written to an unnamed file, named at the commit
#endif

    QString target_;
    QString temporary_;
    QString error_;
    qint64 written_ = 0;
    bool failed_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Replaces `target` with `bytes` in one ReplacingFile, trying again for up to `busy_ms` while
// Windows reports the target as busy.
ReplaceOutcome replace_file(const QString& target, const std::string& bytes, int busy_ms,
                            QString& reason);

// Whether `name` is one of the temporary names that a ReplacingFile of `target_name` uses
// (<target_name>. and six letters or digits, not all of them lower-case letters).
bool is_replacing_temporary(const QString& name, const QString& target_name);

}  // namespace quelvo
