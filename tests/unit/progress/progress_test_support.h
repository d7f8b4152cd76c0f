#pragma once

#include "records/exam_journal.h"
#include "records/progress_db.h"
#include "tests/support/sql_rows.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace quelvo::testing {

// A temporary folder for quelvo_progress.db, a settable clock and the captured console lines.
class ProgressFolder {
  public:
    ProgressFolder();

    QString dir() const { return dir_.path(); }
    QString db_path() const { return dir_.filePath(ProgressDb::FILE_NAME); }
    std::unique_ptr<ProgressDb> make_db(const QString& folder = {},
                                        std::vector<SchemaStep> steps = progress_schema_steps());
    // Names in the folder, sorted.
    QStringList entries() const;
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

    QDateTime clock_now = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
    QStringList lines;

  private:
    QTemporaryDir dir_;
};

// `count` questions with what a sitting's file must carry through unchanged: quotes, accents,
// emoji, a second line, an empty option and an option of two lines.
QuestionList sample_questions(int count);

// A REAL EXAM sitting of `count` such questions, the second answered "C", at the third, with
// its attempt number, time left, subjects and time of writing set.
JournalEntry sample_entry(int count = 5, qint64 token = 0x7fffffff12345678LL);

// True when the lines hold exactly one line that starts with `prefix`, and no other line that
// starts with "[WARN]" or "[ERROR]".
bool one_diagnostic(const QStringList& lines, const QString& prefix);

// A tmpfs mounted for one test (root only): empty optional when mounting is not allowed here.
class TmpfsMount {
  public:
    // size e.g. "64k"; read_only mounts it read-only.
    TmpfsMount(const QString& size, bool read_only);
    ~TmpfsMount();
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    bool remount_read_only();

  private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace quelvo::testing
