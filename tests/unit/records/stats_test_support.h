#pragma once

#include "records/stats_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace quelvo::testing {

// A temporary folder for one statistics file, a settable clock and the captured console lines.
class StatsFolder {
  public:
    StatsFolder();

    QString path() const { return dir_.filePath(QStringLiteral("quelvo_stats.json")); }
    QString dir() const { return dir_.path(); }
    std::unique_ptr<StatsStore> open_store();

    QByteArray read(const QString& file) const;
    QByteArray read() const { return read(path()); }
    void write(const QByteArray& bytes) const;
    // The file parsed again, for looking inside.
    nlohmann::ordered_json parsed() const;
    // Names in the folder, sorted.
    QStringList entries() const;

    QDateTime clock_now = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    QStringList lines;

  private:
    QTemporaryDir dir_;
};

// The exit code with which stats_writer_child ends itself on Windows, where a process has no
// signal to be killed with (TerminateProcess takes the code it ends with).
constexpr unsigned KILLED_EXIT_CODE = 0xDEAD;

// Test data folder: tests/data/records.
QString data_file(const QString& name);

ExamAttempt practice(const QString& key, double score, int total = 100);

}  // namespace quelvo::testing
