#pragma once

// The app's SQLite store, "quelvo_progress.db" beside the statistics file: everything the app
// keeps beyond the statistics file (the exam in progress, per-question records).
//
// One ProgressDb is one connection, used only on the thread that made it (a Qt SQL rule).
// Opening brings the schema up to date through the numbered steps of progress_schema_steps();
// `PRAGMA user_version` holds the number of the last step applied. A new table is one more
// step at the end of that list.

#include "bank/bank_loader.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quelvo {

// One step of the schema: its statements run in one transaction that also sets
// `PRAGMA user_version` to `version`. Steps are numbered 1, 2, 3... in list order.
struct SchemaStep {
    int version = 0;
    QStringList statements;
    // Runs after the statements, in the same transaction: fills new tables from what the
    // database already holds. False, with the reason in `failure`, undoes the step.
    std::function<bool(QSqlDatabase& connection, QString* failure)> fill = {};
};

// Every step of the schema, oldest first.
const std::vector<SchemaStep>& progress_schema_steps();

class ProgressDb {
  public:
    using Clock = std::function<QDateTime()>;

    static inline const QString FILE_NAME = QStringLiteral("quelvo_progress.db");
    // How long opening waits for another program that holds the database (on the database's
    // own thread), and how long a statement waits once it is open: a job that finds the
    // database held gives way to the next and is tried again later.
    static constexpr int BUSY_TIMEOUT_MS = 5000;
    static constexpr int STATEMENT_BUSY_TIMEOUT_MS = 200;

    // Whether a commit waits until the disk has the data (power-cut safe) or only until the
    // operating system has it (safe against a crash of the app).
    enum class Durability { Full, Normal };

    ProgressDb(QString folder, Clock clock, LineSink sink,
               std::vector<SchemaStep> steps = progress_schema_steps());
    ~ProgressDb();
    ProgressDb(const ProgressDb&) = delete;
    ProgressDb& operator=(const ProgressDb&) = delete;

    // Opens the database, creating it, and migrates it. A file that cannot be opened as a
    // database, fails `PRAGMA quick_check` or is a link is renamed aside with its -wal and -shm
    // files (one [WARN] line) and a new one is made. A folder where no database can be made, a
    // database made by a newer version of the app gives one [ERROR] line and false: the caller
    // goes on without it. A database held by another program beyond the busy timeout gives
    // false and `held_elsewhere()`, without a line: the caller may try again later.
    bool open();
    bool is_open() const { return open_; }
    // Whether the last open or transaction failed because another program holds the database.
    bool held_elsewhere() const { return held_elsewhere_; }

    const QString& path() const { return path_; }
    int user_version();

    // Runs `work` between BEGIN IMMEDIATE and COMMIT. When `work` returns false or the commit
    // fails, the transaction is rolled back and false is returned. `work` reports its own
    // failures; a failed BEGIN or COMMIT is given to `last_error()`.
    bool transaction(const std::function<bool(QSqlDatabase&)>& work,
                     Durability durability = Durability::Full);

    // The connection (valid while open).
    QSqlDatabase database() const;

    // The text of the last failure of this connection.
    QString last_error() const { return last_error_; }

    // The folder's files of this database: the main file, then its -wal and -shm files.
    static QStringList file_set(const QString& main_path);

  private:
    enum class Outcome { Ready, Bad, Unwritable, Busy, Newer };

    Outcome try_open();
    // The steps of try_open; each gives nothing when the opening goes on. First the folder
    // and the files: no link, nothing but files, the main one an SQLite file or empty.
    std::optional<Outcome> check_files();
    std::optional<Outcome> connect_file();
    // quick_check, write-ahead logging, the busy timeout and full synchronous writes.
    std::optional<Outcome> check_and_set_up();
    // The schema steps not yet run, or a probe of the write lock when there are none.
    Outcome bring_schema_up_to_date();
    Outcome classify_failure(const QString& native_code) const;
    bool migrate();
    bool run(const QString& statement);
    void note(const QSqlError& error);
    bool set_aside();
    void close();

    QString folder_;
    QString path_;
    QString connection_;
    Clock clock_;
    LineSink sink_;
    std::vector<SchemaStep> steps_;
    bool open_ = false;
    QString last_error_;
    QString last_code_;  // SQLite's result code of the last failure, as Qt SQL gives it
    Durability durability_ = Durability::Full;
    bool held_elsewhere_ = false;
    bool reported_wal_damage_ = false;
};

// Whether the -wal file beside `main_path` holds frames of the current log generation whose
// checksum fails, or a frame cut short: what SQLite then silently drops. The reason in `why`.
bool wal_damaged(const QString& main_path, QString* why);

}  // namespace quelvo
