/*
 * Opens, checks, migrates and writes one SQLite database over a Qt SQL connection of its own.
 * open() first looks for damage in the write-ahead log, then try_open() goes through files,
 * connection, settings and schema; the first stage that fails names an Outcome, and only Bad has
 * the files renamed aside and one more attempt made. Failures are passed on in last_error_ and
 * last_code_, which classify_failure() turns into an Outcome. transaction() does nothing until
 * open() has succeeded, and keeps durability_ in step with the connection's synchronous setting.
 */
#include "records/progress_db.h"

#include "records/set_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace quelvo {

namespace {

// SQLite's primary result codes that decide what a failure means.
constexpr int SQLITE_BUSY_CODE = 5;
constexpr int SQLITE_LOCKED_CODE = 6;
constexpr int SQLITE_READONLY_CODE = 8;
constexpr int SQLITE_IOERR_CODE = 10;
constexpr int SQLITE_CORRUPT_CODE = 11;
constexpr int SQLITE_FULL_CODE = 13;
constexpr int SQLITE_CANTOPEN_CODE = 14;
constexpr int SQLITE_NOTADB_CODE = 26;

// Qt keeps connections in one registry for the whole process, so each object takes a number of its
// own: the first gets quelvo_progress_0, the next quelvo_progress_1. The counter is atomic so that
// objects made on different threads get different names too.
QString next_connection_name() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("quelvo_progress_%1").arg(counter.fetch_add(1));
}

// The fallback keeps the brackets in the console lines from being empty when the driver gives no
// text.
QString error_text(const QSqlError& error) {
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

}  // namespace

// Nothing on disk is touched before open(). An empty folder means the current directory, made
// absolute here so that a later change of working directory does not move the database. path_ is
// built from folder_, so folder_ must stay declared before it.
ProgressDb::ProgressDb(QString folder, Clock clock, LineSink sink, std::vector<SchemaStep> steps)
    : folder_(QDir(folder.isEmpty() ? QDir::currentPath() : folder).absolutePath()),
      path_(QDir(folder_).filePath(FILE_NAME)),
      connection_(next_connection_name()),
      clock_(std::move(clock)),
      sink_(std::move(sink)),
      steps_(std::move(steps)) {}

ProgressDb::~ProgressDb() {
    close();
}

QStringList ProgressDb::file_set(const QString& main_path) {
    return {main_path, main_path + QStringLiteral("-wal"), main_path + QStringLiteral("-shm")};
}

// The false keeps Qt from opening a closed connection as a side effect of looking it up.
QSqlDatabase ProgressDb::database() const {
    return QSqlDatabase::database(connection_, false);
}

// Does no harm when nothing is open: the destructor and try_open() call it without asking.
void ProgressDb::close() {
    open_ = false;
    if (!QSqlDatabase::contains(connection_))
        return;
    {
        // The inner block ends this handle's life before removeDatabase() runs; Qt warns about a
        // connection still in use if a handle to it is left.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

// A failure is kept in last_error_ and last_code_; a success leaves both as they were.
bool ProgressDb::run(const QString& statement) {
    QSqlQuery query(database());
    if (query.exec(statement))
        return true;
    note(query.lastError());
    return false;
}

void ProgressDb::note(const QSqlError& error) {
    last_error_ = error_text(error);
    last_code_ = error.nativeErrorCode();
}

ProgressDb::Outcome ProgressDb::classify_failure(const QString& native_code) const {
    bool ok = false;
    // The low byte of an extended SQLite code is its primary code: 261, one of the busy codes,
    // gives 261 & 255 = 5.
    const int code = native_code.toInt(&ok) & 0xff;
    if (!ok)
        return QFileInfo::exists(path_) ? Outcome::Bad : Outcome::Unwritable;
    switch (code) {
        case SQLITE_BUSY_CODE:
        case SQLITE_LOCKED_CODE:
            return Outcome::Busy;
        case SQLITE_NOTADB_CODE:
        case SQLITE_CORRUPT_CODE:
            return Outcome::Bad;
        case SQLITE_READONLY_CODE:
        case SQLITE_IOERR_CODE:
        case SQLITE_FULL_CODE:
            return Outcome::Unwritable;
        // These codes do not say whether the file or the folder is to blame, so the file's
        // existence decides: a file that is there but cannot be opened is Bad, and where there is
        // none, nothing could be created. A code that is no number is judged the same way above.
        case SQLITE_CANTOPEN_CODE:
        default:
            return QFileInfo::exists(path_) ? Outcome::Bad : Outcome::Unwritable;
    }
}

ProgressDb::Outcome ProgressDb::try_open() {
    // Each attempt starts without a connection, because connect_file() registers one under the
    // same name again.
    close();
    if (const auto failed = check_files())
        return *failed;
    if (const auto failed = connect_file())
        return *failed;
    if (const auto failed = check_and_set_up())
        return *failed;
    return bring_schema_up_to_date();
}

std::optional<ProgressDb::Outcome> ProgressDb::check_files() {
    const QFileInfo folder_info(folder_);
    if (!folder_info.isDir()) {
        last_error_ = QStringLiteral("the folder does not exist");
        return Outcome::Unwritable;
    }
    // A link would let SQLite write wherever it points: it is set aside like a damaged file.
    for (const QString& file : file_set(path_)) {
        const QFileInfo info(file);
        // The link test comes before exists(), which follows links and answers no for one whose
        // target is missing.
        if (info.isSymLink()) {
            last_error_ = QStringLiteral("%1 is a link").arg(info.fileName());
            return Outcome::Bad;
        }
        if (info.exists() && !info.isFile()) {
            last_error_ = QStringLiteral("%1 is not a file").arg(info.fileName());
            return Outcome::Bad;
        }
    }
    // A file that is not a database at all is found before SQLite opens it: SQLite would
    // remove the -wal file beside it, which is set aside with it instead.
    if (QFile file(path_); file.exists() && file.size() > 0) {
        // The explicit length takes in the zero byte that ends the 16-byte signature. An empty
        // file never gets here, since SQLite takes it for a new database.
        static const QByteArray MAGIC("SQLite format 3\0", 16);
        if (!file.open(QIODevice::ReadOnly)) {
            last_error_ = file.errorString();
            return Outcome::Unwritable;
        }
        // An SQLite file starts with a 100-byte header, so a shorter one is refused even if its
        // first 16 bytes match.
        if (file.size() < 100 || file.read(16) != MAGIC) {
            last_error_ = QStringLiteral("not an SQLite database");
            return Outcome::Bad;
        }
    }
    return std::nullopt;
}

std::optional<ProgressDb::Outcome> ProgressDb::connect_file() {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (!db.isValid()) {
        last_error_ = QStringLiteral("the SQLite driver of Qt SQL (QSQLITE) is missing");
        return Outcome::Unwritable;
    }
    db.setDatabaseName(path_);
    // Qt reads the connect options when the connection opens, so they must be set before
    // db.open().
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BUSY_TIMEOUT_MS));
    if (!db.open()) {
        last_error_ = error_text(db.lastError());
        return classify_failure(db.lastError().nativeErrorCode());
    }
    return std::nullopt;
}

std::optional<ProgressDb::Outcome> ProgressDb::check_and_set_up() {
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        last_error_ = error_text(query.lastError());
        return classify_failure(query.lastError().nativeErrorCode());
    }
    QStringList problems;
    while (query.next())
        problems << query.value(0).toString();
    // A sound file gives the single row "ok", a damaged one gives its problems as rows. Comparing
    // the whole list also refuses an answer without rows.
    if (problems != QStringList{QStringLiteral("ok")}) {
        last_error_ = QStringLiteral("quick_check: %1").arg(problems.join(QStringLiteral("; ")));
        return Outcome::Bad;
    }
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL"))) {
        last_error_ = error_text(query.lastError());
        return classify_failure(query.lastError().nativeErrorCode());
    }
    // SQLite does not report a refused switch as an error: it answers with the mode still in
    // force, such as "delete", so the row has to be read.
    if (!query.next() || query.value(0).toString().compare(QLatin1String("wal")) != 0) {
        last_error_ = QStringLiteral("write-ahead logging could not be turned on");
        return Outcome::Unwritable;
    }
    query.finish();
    run(QStringLiteral("PRAGMA busy_timeout = %1").arg(BUSY_TIMEOUT_MS));
    held_elsewhere_ = false;
    durability_ = Durability::Full;
    if (!run(QStringLiteral("PRAGMA synchronous = FULL")))
        return Outcome::Unwritable;
    return std::nullopt;
}

ProgressDb::Outcome ProgressDb::bring_schema_up_to_date() {
    const int version = user_version();
    if (version < 0)
        return Outcome::Bad;
    // Comparing with the number of steps works only because steps are numbered from 1 without
    // gaps. With four steps, version 5 is Newer, 4 is up to date and 3 still has step 4 to run.
    if (version > static_cast<int>(steps_.size())) {
        last_error_ = QStringLiteral("schema version %1 is newer than this program's %2")
                          .arg(version)
                          .arg(steps_.size());
        return Outcome::Newer;
    }
    if (version == static_cast<int>(steps_.size())) {
        // Up to date: another program that holds the database now only delays writes, which
        // wait for it on their own; opening does not wait for it.
        run(QStringLiteral("PRAGMA busy_timeout = 0"));
        // With no step left, migrate() only takes the write lock, writes the same version back and
        // commits. A timeout of 0 makes it fail at once if the lock is held.
        const bool probed = migrate();
        const bool held = !probed && classify_failure(last_code_) == Outcome::Busy;
        run(QStringLiteral("PRAGMA busy_timeout = %1").arg(BUSY_TIMEOUT_MS));
        if (probed || held)
            return Outcome::Ready;
        const Outcome outcome = classify_failure(last_code_);
        // quick_check has passed by now, so Bad is turned into Unwritable; otherwise open() would
        // rename a sound file aside.
        return outcome == Outcome::Bad ? Outcome::Unwritable : outcome;
    }
    if (!migrate()) {
        // A schema step that fails on a sound file is this program's fault, not the file's:
        // the file is kept.
        const Outcome outcome = classify_failure(last_code_);
        return outcome == Outcome::Bad ? Outcome::Unwritable : outcome;
    }
    return Outcome::Ready;
}

// Gives -1 when the version cannot be read; a new database answers 0, so all steps are due.
int ProgressDb::user_version() {
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        last_error_ = error_text(query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

bool ProgressDb::migrate() {
    // The write lock is taken even when nothing is to be done: a database that cannot be
    // written is found here, at start, and not at the first answer of an exam.
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        note(query.lastError());
        return false;
    }
    // Read again now that the lock is held, since another program may have migrated the file after
    // the first reading. From version 2 with four steps, steps 3 and 4 run and reached ends at 4.
    const int from = user_version();
    bool ok = from >= 0;
    int reached = from;
    for (const SchemaStep& step : steps_) {
        if (!ok || step.version <= from)
            continue;
        for (const QString& statement : step.statements) {
            if (!query.exec(statement)) {
                note(query.lastError());
                last_error_ =
                    QStringLiteral("schema step %1: %2").arg(step.version).arg(last_error_);
                ok = false;
                break;
            }
        }
        if (ok && step.fill) {
            QSqlDatabase connection = database();
            QString failure;
            if (!step.fill(connection, &failure)) {
                last_error_ = QStringLiteral("schema step %1: %2").arg(step.version).arg(failure);
                ok = false;
            }
        }
        reached = step.version;
    }
    // The version is part of the transaction: a rollback takes back the tables and the number
    // together, so the same steps are due at the next opening.
    if (ok && !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(std::max(reached, 0)))) {
        note(query.lastError());
        ok = false;
    }
    if (ok && !query.exec(QStringLiteral("COMMIT"))) {
        note(query.lastError());
        ok = false;
    }
    // The result of ROLLBACK is not noted, so the reason recorded above is still there for the
    // caller.
    if (!ok)
        query.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

// Expects the connection to be closed, as open() sees to. On false, at least one file kept its
// name and open() gives up without a second attempt.
bool ProgressDb::set_aside() {
    // The database's journal files move with it, so the name must be free for all of them.
    const QString target = set_aside_name(path_, clock_(), [](const QString& name) {
        const QStringList files = file_set(name);
        return std::any_of(files.begin(), files.end(), path_taken);
    });

    // Both lists have the same order, so from[i] and to[i] belong together: main file, -wal, -shm.
    const QStringList from = file_set(path_);
    const QStringList to = file_set(target);
    for (int i = 0; i < from.size(); ++i) {
        const QFileInfo info(from[i]);
        // A link with a missing target does not "exist" but still occupies the name, so it is
        // moved as well.
        if (!info.exists() && !info.isSymLink())
            continue;
        // QFile::rename of a link would copy the file it points to: the link itself moves.
        if (!QDir(folder_).rename(info.fileName(), QFileInfo(to[i]).fileName())) {
            sink_(QStringLiteral("[ERROR] %1 cannot be read as a progress database (%2) and "
                                 "could not be renamed aside; progress is not kept in this run")
                      .arg(path_, last_error_));
            return false;
        }
    }
    sink_(QStringLiteral("[WARN] %1 could not be read as a progress database (%2); kept as %3")
              .arg(path_, last_error_, target));
    return true;
}

bool ProgressDb::open() {
    // This must come before try_open(): once SQLite has recovered the log, the damaged frames can
    // no longer be seen. The flag keeps it to one line per object, however often open() is called
    // again.
    if (QString why; !reported_wal_damage_ && wal_damaged(path_, &why)) {
        reported_wal_damage_ = true;
        sink_(QStringLiteral("[WARN] The write-ahead log of %1 is damaged (%2); SQLite drops the "
                             "changes from there on")
                  .arg(path_, why));
    }
    held_elsewhere_ = false;
    Outcome outcome = try_open();
    // There is only one second attempt. If that is Bad as well, the default case below reports it.
    if (outcome == Outcome::Bad) {
        close();
        if (!set_aside())
            return false;
        outcome = try_open();
    }
    if (outcome == Outcome::Ready) {
        open_ = true;
        // From here on jobs share the thread, so the long wait of opening gives way to the short
        // one for statements.
        run(QStringLiteral("PRAGMA busy_timeout = %1").arg(STATEMENT_BUSY_TIMEOUT_MS));
        return true;
    }
    close();
    switch (outcome) {
        case Outcome::Busy:
            held_elsewhere_ = true;
            break;
        case Outcome::Newer:
            sink_(QStringLiteral("[ERROR] %1 was made by a newer version of this program (%2); "
                                 "progress is not kept in this run")
                      .arg(path_, last_error_));
            break;
        default:
            sink_(QStringLiteral("[ERROR] %1 cannot be written (%2); progress is not kept in "
                                 "this run")
                      .arg(path_, last_error_));
            break;
    }
    return false;
}

bool ProgressDb::transaction(const std::function<bool(QSqlDatabase&)>& work,
                             Durability durability) {
    if (!open_)
        return false;
    if (durability != durability_) {
        const bool full = durability == Durability::Full;
        if (!run(full ? QStringLiteral("PRAGMA synchronous = FULL")
                      : QStringLiteral("PRAGMA synchronous = NORMAL")))
            return false;
        durability_ = durability;
    }
    // IMMEDIATE takes the write lock now, so a database held elsewhere is noticed before `work`
    // has run at all.
    if (!run(QStringLiteral("BEGIN IMMEDIATE"))) {
        held_elsewhere_ = classify_failure(last_code_) == Outcome::Busy;
        return false;
    }
    QSqlDatabase db = database();
    bool ok = false;
    // An exception leaving from here would skip the ROLLBACK and keep the transaction open. It
    // counts as a failure and goes no further.
    try {
        ok = work(db);
    } catch (...) {
        ok = false;
    }
    if (ok && run(QStringLiteral("COMMIT"))) {
        held_elsewhere_ = false;
        return true;
    }
    held_elsewhere_ = classify_failure(last_code_) == Outcome::Busy;
    // ROLLBACK can fail too, for instance when SQLite has already rolled back by itself, and run()
    // would then replace the text the caller needs.
    const QString reason = last_error_;
    run(QStringLiteral("ROLLBACK"));
    last_error_ = reason;
    return false;
}

namespace {

quint32 read_be32(const uchar* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// SQLite's WAL checksum over `data` (a multiple of 8 bytes), continuing from s0, s1. The log's
// magic number says whether its words are read big-endian or little-endian.
void wal_checksum(const uchar* data, qsizetype size, bool big_endian, quint32& s0, quint32& s1) {
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        quint32 x0, x1;
        if (big_endian) {
            x0 = read_be32(data + i);
            x1 = read_be32(data + i + 4);
        } else {
            x0 = quint32(data[i]) | (quint32(data[i + 1]) << 8) | (quint32(data[i + 2]) << 16) |
                 (quint32(data[i + 3]) << 24);
            x1 = quint32(data[i + 4]) | (quint32(data[i + 5]) << 8) | (quint32(data[i + 6]) << 16) |
                 (quint32(data[i + 7]) << 24);
        }
        // Each sum feeds the other, so the order of these two lines matters, and overflow is meant
        // to wrap at 32 bits. From 0, 0 the words 1, 2 give s0 = 1 and s1 = 3; the words 3, 4
        // after them give 7 and 14.
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
}

}  // namespace

// Only reads the file. `why` is written just before true is returned and must not be null. A log
// that is missing, shorter than its header, over 256 MB or unreadable counts as undamaged, because
// the whole file is loaded into memory.
bool wal_damaged(const QString& main_path, QString* why) {
    constexpr qsizetype HEADER = 32;
    constexpr qsizetype FRAME_HEADER = 24;
    constexpr qint64 MAX_WAL_BYTES = 256LL * 1024 * 1024;
    QFile file(main_path + QStringLiteral("-wal"));
    if (!QFileInfo(file.fileName()).isFile() || file.size() < HEADER ||
        file.size() > MAX_WAL_BYTES || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint32 magic = read_be32(data);
    if (magic != 0x377f0682 && magic != 0x377f0683)
        return false;  // not a log SQLite would read either
    const bool big_endian = (magic & 1) != 0;
    const quint32 page_size = read_be32(data + 8);
    const quint32 salt1 = read_be32(data + 16);
    const quint32 salt2 = read_be32(data + 20);
    quint32 s0 = 0, s1 = 0;
    // The header's checksum covers its first 24 bytes; the result stays in s0 and s1 as the start
    // value for the first frame.
    wal_checksum(data, 24, big_endian, s0, s1);
    if (s0 != read_be32(data + 24) || s1 != read_be32(data + 28)) {
        *why = QStringLiteral("its header fails its checksum");
        return true;
    }
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999
    // is not.
    if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0)
        return false;
    // Pages of 4096 bytes make frames of 4120, so frame 1 starts at byte 32 and frame 2 at 4152.
    const qsizetype frame = FRAME_HEADER + static_cast<qsizetype>(page_size);
    int frame_number = 0;
    for (qsizetype at = HEADER; at < bytes.size(); at += frame) {
        ++frame_number;
        const uchar* header = data + at;
        if (bytes.size() - at < FRAME_HEADER)
            break;  // too short to say which generation it belongs to
        // SQLite starts a reused log again from the top with new salts and leaves old frames
        // behind. This test precedes those for length and checksum, or such leftovers would be
        // reported as damage.
        if (read_be32(header + 8) != salt1 || read_be32(header + 12) != salt2)
            break;  // a frame of an earlier generation: the log ends before it
        if (bytes.size() - at < frame) {
            *why = QStringLiteral("frame %1 is cut short").arg(frame_number);
            return true;
        }
        // The sum runs over the first 8 bytes of the frame header and then the page, continuing
        // from the frame before. No frame can therefore be skipped or checked alone.
        wal_checksum(header, 8, big_endian, s0, s1);
        wal_checksum(header + FRAME_HEADER, page_size, big_endian, s0, s1);
        if (s0 != read_be32(header + 16) || s1 != read_be32(header + 20)) {
            *why = QStringLiteral("frame %1 fails its checksum").arg(frame_number);
            return true;
        }
    }
    return false;
}

}  // namespace quelvo
