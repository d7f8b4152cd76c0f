#pragma once

// The exams in progress as the centre server keeps them (table sitting), so that a student
// can go on at any PC of the centre. A sitting is held by one running app at a time (its
// holder key): a write of any other app is refused, and that app learns that the exam moved.

#include "records/exam_journal.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace quelvo {

// What one PC hands over for the server.
struct SittingPush {
    JournalEntry entry;     // the whole sitting, with its newest answers, question and clock
    bool take = false;      // begun or resumed here: this app becomes its holder
    bool finished = false;  // submitted or given up
};

// A sitting the server holds.
struct ServerSitting {
    JournalEntry entry;  // with the newest answers, question and clock
    QString pc;          // the PC that holds it
    QDateTime since;     // when that PC took it (the server's clock, as local time)
    bool finished = false;
};

enum class SittingWrite { Written, Moved, Failed };

// Writes the push as `holder` (of `centre` and `pc`). Taking a sitting makes `holder` its
// holder whoever held it; any other write is Moved when another app holds it now.
SittingWrite write_sitting(QSqlDatabase& server, const QUuid& holder, const QString& centre,
                           const QString& pc, const SittingPush& push, QString* why);

// The student's sittings that are not finished, and those finished in the last 60 days (so
// that a PC can tell that one it kept was finished on another), newest first; nothing on a
// read failure.
std::optional<std::vector<ServerSitting>> open_sittings_of(QSqlDatabase& server,
                                                           const QString& student, QString* why);

// The PC that holds the sitting now; nothing when it cannot be read.
std::optional<QString> sitting_holder_pc(QSqlDatabase& server, const QString& student,
                                         qint64 token);

}  // namespace quelvo
