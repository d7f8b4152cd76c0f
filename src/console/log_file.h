#pragma once

// The console's lines kept in a file, each with its time ("2026-03-07 14:05:09 [INFO] ..."):
// on Windows the application has no console, and this file is where its [WARN] and [ERROR]
// lines can be read. The file is rotated when a line would take it past MAX_BYTES: quelvo.log
// becomes quelvo.log.1, the older ones move up, and the oldest beyond KEPT is removed.

#include "console/line_sink.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace quelvo {

class LogFile {
  public:
    static constexpr qint64 MAX_BYTES = 1024 * 1024;
    static constexpr int KEPT = 3;  // rotated files beside the current one

    using Clock = std::function<QDateTime()>;

    // `clock` null: the local time. `trouble` receives the one line that says the file could
    // not be written (null: standard output).
    explicit LogFile(QString path, Clock clock = {}, LineSink trouble = {});

    const QString& path() const { return path_; }

    // Appends the line with its time. Safe to call from any thread. A file that cannot be
    // written is reported once through `trouble` and the line left out.
    void write(const QString& line);

  private:
    void rotate();
    bool append(const QByteArray& bytes, QString& reason);

    QString path_;
    Clock clock_;
    LineSink trouble_;
    std::mutex mutex_;
    bool trouble_reported_ = false;
};

// A sink that writes every line to the log file.
LineSink log_file_sink(std::shared_ptr<LogFile> log);

// The console channel: every line to each of the sinks, in order.
LineSink both_sinks(LineSink first, LineSink second);

}  // namespace quelvo
