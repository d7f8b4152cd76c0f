/*
 * Exercises opening, migrating and writing the database on real SQLite files, with a
 * ProgressFolder collecting the lines it reports. Opening either succeeds quietly, sets an
 * unusable file aside with one warning and makes a new one, or fails with one error and sets
 * nothing aside. A lock held too long by another program is a case of its own, reported through
 * held_elsewhere() without a line. Many tests close the database first and then query the file by
 * path, so they judge what reached the disk and not what the object remembers. Tests that need a
 * tmpfs are skipped where mounting isn't allowed.
 */
#include "progress_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace quelvo::testing {
namespace {

// The ending is a time to the second, so tests that look for this exact name depend on the
// folder's clock standing still.
const QString ASIDE = QStringLiteral("quelvo_progress.db.unreadable-20260307-140509");

// The statements have no IF NOT EXISTS, so a step that runs twice fails; the migration tests rely
// on that. Passing just the first step plays the part of an older program.
std::vector<SchemaStep> two_steps() {
    return {{1, {QStringLiteral("CREATE TABLE first (a TEXT)")}},
            {2,
             {QStringLiteral("CREATE TABLE second (b INTEGER)"),
              QStringLiteral("CREATE INDEX second_b ON second (b)")}}};
}

TEST(ProgressDb, NewDatabaseIsMadeInTheFolderWithTheSchemaAndWal) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    EXPECT_TRUE(db->is_open());
    EXPECT_EQ(db->path(), folder.db_path());
    // The version equals the number of steps, which holds as long as they are numbered from 1
    // without gaps.
    EXPECT_EQ(db->user_version(), static_cast<int>(progress_schema_steps().size()));
    EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
    // Closed first, so the queries below read the file by themselves; WAL mode is stored in the
    // file and is seen by a later connection.
    db.reset();
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("PRAGMA journal_mode")),
              QStringList{QStringLiteral("wal")});
    // There is no ORDER BY, so the names come in practice in the order the tables were created. A
    // table added by a new step belongs in this list at the place where that step makes it.
    EXPECT_EQ(sql_rows(folder.db_path(),
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")),
              (QStringList{QStringLiteral("exam_journal"), QStringLiteral("question_record"),
                           QStringLiteral("question_state"), QStringLiteral("subject_tally"),
                           QStringLiteral("applied_attempt"), QStringLiteral("question_memory"),
                           QStringLiteral("student_setting"), QStringLiteral("centre_outbox"),
                           QStringLiteral("centre_attempt")}));
}

TEST(ProgressDb, MigrationStepsRunOnceInOrderAndKeepWhatEarlierStepsHold) {
    ProgressFolder folder;
    {
        // The scope closes this database before the next one opens the same file with more steps.
        auto db = folder.make_db({}, {two_steps()[0]});
        ASSERT_TRUE(db->open());
        EXPECT_EQ(db->user_version(), 1);
        ASSERT_TRUE(db->transaction([](QSqlDatabase& c) {
            return QSqlQuery(c).exec(QStringLiteral("INSERT INTO first VALUES ('kept')"));
        }));
    }
    {
        // The file is at version 1, so only step 2 may run; running step 1 again would fail on the
        // existing table and lose the chance to reach version 2.
        auto db = folder.make_db({}, two_steps());
        ASSERT_TRUE(db->open());
        EXPECT_EQ(db->user_version(), 2);
    }
    // A third opening runs no step again (step 2's CREATE would fail if it did).
    auto db = folder.make_db({}, two_steps());
    ASSERT_TRUE(db->open());
    db.reset();
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT a FROM first")),
              QStringList{QStringLiteral("kept")});
    // A count of 0 and not an error shows that step 2 did create its table.
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT count(*) FROM second")),
              QStringList{QStringLiteral("0")});
    EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
}

TEST(ProgressDb, AFailingStepLeavesTheVersionAndTheFileAsTheyWere) {
    ProgressFolder folder;
    {
        auto db = folder.make_db({}, {two_steps()[0]});
        ASSERT_TRUE(db->open());
    }
    std::vector<SchemaStep> broken = two_steps();
    // The step's first two statements succeed and this third one fails, because step 1 already
    // made a table named first. So there is finished work in the step to undo.
    broken[1].statements << QStringLiteral("CREATE TABLE first (again)");
    auto db = folder.make_db({}, broken);
    EXPECT_FALSE(db->open());
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[ERROR]")))
        << folder.lines.join('\n').toStdString();
    db.reset();
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("PRAGMA user_version")),
              QStringList{QStringLiteral("1")});
    // SQLite rolls back CREATE TABLE like any other change, so the table made earlier in the
    // failed step must be gone, in keeping with version 1 above.
    EXPECT_EQ(sql_rows(folder.db_path(),
                       QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'second'")),
              QStringList{QStringLiteral("0")});
}

TEST(ProgressDb, ADatabaseOfANewerVersionIsLeftAloneWithOneError) {
    ProgressFolder folder;
    {
        auto db = folder.make_db({}, two_steps());
        ASSERT_TRUE(db->open());
    }
    // Taken after the first database is closed, since SQLite's -wal and -shm companions come and
    // go with its connections.
    const QStringList before = folder.entries();
    // Knows only step 1, while the file is already at version 2.
    auto db = folder.make_db({}, {two_steps()[0]});
    EXPECT_FALSE(db->open());
    EXPECT_FALSE(db->is_open());
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[ERROR]")))
        << folder.lines.join('\n').toStdString();
    EXPECT_TRUE(folder.lines.first().contains(QLatin1String("newer version")));
    EXPECT_EQ(folder.entries(), before);
    // The callback would return true, so the false comes from the database that didn't open.
    EXPECT_FALSE(db->transaction([](QSqlDatabase&) { return true; }));
}

TEST(ProgressDb, TransactionCommitsOrRollsBackAsAWhole) {
    ProgressFolder folder;
    auto db = folder.make_db({}, two_steps());
    ASSERT_TRUE(db->open());
    // Builds a callback whose inserts both succeed; with keep false it still reports failure, so
    // the return value alone must cause the rollback.
    auto insert_two = [](bool keep) {
        return [keep](QSqlDatabase& c) {
            QSqlQuery q(c);
            return q.exec(QStringLiteral("INSERT INTO second VALUES (1)")) &&
                   q.exec(QStringLiteral("INSERT INTO second VALUES (2)")) && keep;
        };
    };
    EXPECT_FALSE(db->transaction(insert_two(false)));
    EXPECT_TRUE(db->transaction(insert_two(true), ProgressDb::Durability::Normal));
    // The 3 goes in first and must vanish when the statement on the missing table fails.
    EXPECT_FALSE(db->transaction([](QSqlDatabase& c) {
        QSqlQuery q(c);
        q.exec(QStringLiteral("INSERT INTO second VALUES (3)"));
        return q.exec(QStringLiteral("INSERT INTO no_such_table VALUES (4)"));
    }));
    // An int isn't a std::exception, so a handler for that type alone would let it escape. The
    // transaction must also be ended, or the next one couldn't begin.
    EXPECT_FALSE(db->transaction([](QSqlDatabase&) -> bool { throw 1; }));
    EXPECT_TRUE(db->transaction(insert_two(true), ProgressDb::Durability::Full));
    // Two committed calls add 1 + 2 each, which makes 6. Had the rejected first call or the lone 3
    // been kept, the sum would be 9.
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT sum(b) FROM second")),
              QStringList{QStringLiteral("6")});
}

// A database file that is not one, or is damaged, is renamed aside with its companions.
struct BadFile {
    // Becomes part of the test's name in GoogleTest, so it has to be made of letters and digits
    // without spaces.
    const char* name;
    std::function<void(ProgressFolder&)> make;
};

// Returns void because ASSERT_TRUE needs that; a failure leaves this helper but doesn't stop the
// caller. The database is closed on return, so the file is free for the next step.
void valid_database(ProgressFolder& folder) {
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
}

class BadDatabase : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadDatabase, IsRenamedAsideWithOneWarningAndANewOneIsMade) {
    ProgressFolder folder;
    GetParam().make(folder);
    const QByteArray main_before = folder.read(ProgressDb::FILE_NAME);
    // Noted before opening, since the new database may have a -wal of its own under the same name.
    const bool had_wal = QFileInfo::exists(folder.db_path() + "-wal");

    auto db = folder.make_db();
    ASSERT_TRUE(db->open()) << folder.lines.join('\n').toStdString();
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[WARN]")))
        << folder.lines.join('\n').toStdString();
    EXPECT_TRUE(folder.lines.first().contains(ASIDE)) << folder.lines.first().toStdString();
    // exists() follows a link and is false when its target is missing, so the link itself is asked
    // about as well.
    EXPECT_TRUE(QFileInfo::exists(folder.dir() + "/" + ASIDE) ||
                QFileInfo(folder.dir() + "/" + ASIDE).isSymLink());
    // Contents are compared only for a plain file; a folder or a link set aside has no bytes of
    // its own to compare.
    if (QFileInfo(folder.dir() + "/" + ASIDE).isFile() &&
        !QFileInfo(folder.dir() + "/" + ASIDE).isSymLink()) {
        EXPECT_EQ(folder.read(ASIDE), main_before);
    }
    // A -wal left behind would lie beside the new database under the very name SQLite looks for,
    // so it has to move along with its main file.
    if (had_wal) {
        EXPECT_TRUE(QFileInfo::exists(folder.dir() + "/" + ASIDE + "-wal"));
    }
    EXPECT_EQ(db->user_version(), static_cast<int>(progress_schema_steps().size()));
    EXPECT_TRUE(db->transaction([](QSqlDatabase& c) {
        return QSqlQuery(c).exec(QStringLiteral("SELECT count(*) FROM exam_journal"));
    }));
    db.reset();
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("PRAGMA integrity_check")),
              QStringList{QStringLiteral("ok")});
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadDatabase,
    ::testing::Values(
        BadFile{"NotADatabase",
                [](ProgressFolder& f) {
                    // 17 bytes repeated 300 times make 5100 bytes of text, so the file is not
                    // rejected merely for being short.
                    f.write(ProgressDb::FILE_NAME,
                            QByteArray("{\"students\": {}}\n").repeated(300));
                }},
        BadFile{"TruncatedHeader",
                [](ProgressFolder& f) {
                    // The length is explicit because the text contains a zero byte. The first 16
                    // bytes are SQLite's signature; 0x10 and the literal's own closing zero then
                    // read as a page size of 4096. The file ends there, although the header takes
                    // 100 bytes.
                    f.write(ProgressDb::FILE_NAME, QByteArray("SQLite format 3\0\x10", 18));
                }},
        BadFile{"DamagedPages",
                [](ProgressFolder& f) {
                    {
                        auto db = f.make_db();
                        ASSERT_TRUE(db->open());
                        ASSERT_TRUE(db->transaction([](QSqlDatabase& c) {
                            QSqlQuery q(c);
                            // 400 rows with 300 characters each hold at least 120,000 bytes, which
                            // spreads the table over many pages and gives the damage below
                            // something to hit.
                            for (int i = 0; i < 400; ++i) {
                                if (!q.exec(
                                        QStringLiteral(
                                            "INSERT INTO exam_journal VALUES ('s%1', 1, 'k', "
                                            "'practice', '%2', '[]', 0, 1, 60, '{}', 0, 0, 'now')")
                                            .arg(i)
                                            .arg(QString(300, QLatin1Char('x')))))
                                    return false;
                            }
                            return true;
                        }));
                        // Moves the rows from the WAL into the main file, so no good copy of a
                        // page is left in the WAL to hide the damage.
                        QSqlQuery(db->database())
                            .exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                    }
                    QByteArray bytes = f.read(ProgressDb::FILE_NAME);
                    // Keeps the loop below within the file. It overwrites bytes 4096 to 12287 and
                    // leaves the first page with its header intact, so the file still looks like a
                    // database and the damage lies deeper.
                    ASSERT_GT(bytes.size(), 16384);
                    // Scribble over the second and third pages (b-tree pages of the table).
                    for (int i = 4096; i < 12288; ++i)
                        bytes[i] = static_cast<char>(0xA5 ^ (i & 0xff));
                    f.write(ProgressDb::FILE_NAME, bytes);
                }},
        BadFile{"NotADatabaseWithCompanions",
                [](ProgressFolder& f) {
                    f.write(ProgressDb::FILE_NAME, QByteArray(5000, 'z'));
                    // Companions of a file that isn't a database; the -wal must be found again
                    // under the name of the file set aside.
                    f.write(ProgressDb::FILE_NAME + "-wal", QByteArray(100, 'w'));
                    f.write(ProgressDb::FILE_NAME + "-shm", QByteArray(100, 's'));
                }},
        BadFile{"AFolderInItsPlace",
                [](ProgressFolder& f) { QDir(f.dir()).mkdir(ProgressDb::FILE_NAME); }},
        BadFile{"ALinkToAFileElsewhere",
                [](ProgressFolder& f) {
                    // The target is a sound database, so it is the link and not the content that
                    // gets the file set aside.
                    valid_database(f);
                    QDir(f.dir()).mkdir(QStringLiteral("elsewhere"));
                    QDir(f.dir()).rename(ProgressDb::FILE_NAME, "elsewhere/real.db");
                    QFile::link(f.dir() + "/elsewhere/real.db", f.db_path());
                }}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(ProgressDb, ALinkIsMovedAsideItselfAndWhatItPointsToIsNeverWritten) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives a program without privileges no symbolic links (QFile::link "
                    "writes a shortcut file)";
#endif
    ProgressFolder folder;
    // A directory apart from the database's folder, so a write through the link would land outside
    // it.
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // A dangling -wal link would make SQLite create the file it names.
    ASSERT_TRUE(
        QFile::link(outside.filePath(QStringLiteral("made.db-wal")), folder.db_path() + "-wal"));
    // QFile::link takes the target first and the link's name second. The target exists here,
    // whereas the -wal link above points to nothing.
    ASSERT_TRUE(QFile::link(target, folder.db_path()));
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    // Closed before the target is read, so anything written on closing would show as well.
    db.reset();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath(QStringLiteral("made.db-wal"))));
    EXPECT_TRUE(QFileInfo(folder.dir() + "/" + ASIDE).isSymLink());
    EXPECT_TRUE(QFileInfo(folder.dir() + "/" + ASIDE + "-wal").isSymLink());
    // The new database must be a file of its own and not be made through the old link.
    EXPECT_FALSE(QFileInfo(folder.db_path()).isSymLink());
    // Two links were moved, the database and its -wal, yet they share one warning.
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[WARN]")));
}

TEST(ProgressDb, ASecondSetAsideInTheSameSecondGetsItsOwnName) {
    ProgressFolder folder;
    folder.write(ProgressDb::FILE_NAME, QByteArray(3000, 'a'));
    // The temporary database is destroyed at the end of this statement, so the file is closed
    // before the next line overwrites it.
    ASSERT_TRUE(folder.make_db()->open());
    folder.write(ProgressDb::FILE_NAME, QByteArray(3000, 'b'));
    folder.write(ProgressDb::FILE_NAME + "-wal", QByteArray(10, 'b'));
    ASSERT_TRUE(folder.make_db()->open());
    EXPECT_EQ(folder.read(ASIDE), QByteArray(3000, 'a'));
    // The first file keeps its name and content and the second gets "-2". The number stands before
    // "-wal", so the companion's name is still its main file's name plus the usual ending.
    EXPECT_EQ(folder.read(ASIDE + "-2"), QByteArray(3000, 'b'));
    EXPECT_EQ(folder.read(ASIDE + "-2-wal"), QByteArray(10, 'b'));
}

TEST(ProgressDb, AMissingFolderGivesOneErrorAndNoDatabase) {
    ProgressFolder folder;
    auto db = folder.make_db(folder.dir() + "/not/there");
    EXPECT_FALSE(db->open());
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[ERROR]")))
        << folder.lines.join('\n').toStdString();
    // Not even the first missing level may be created: opening uses a folder but doesn't make one.
    EXPECT_FALSE(QFileInfo::exists(folder.dir() + "/not"));
}

TEST(ProgressDb, AReadOnlyFolderGivesOneErrorAndLeavesItsDatabaseAlone) {
    TmpfsMount mount(QStringLiteral("1m"), false);
    if (!mount.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    ProgressFolder folder;
    {
        // Made while the mount can still be written and closed at the end of the scope, so a sound
        // database is in place before the remount.
        auto db = folder.make_db(mount.path());
        ASSERT_TRUE(db->open());
    }
    ASSERT_TRUE(mount.remount_read_only());
    auto db = folder.make_db(mount.path());
    EXPECT_FALSE(db->open());
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[ERROR]")))
        << folder.lines.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(mount.path() + "/" + ProgressDb::FILE_NAME));
    // Being unable to write is no sign of damage, so the database must keep its own name.
    EXPECT_FALSE(QFileInfo::exists(mount.path() + "/" + ASIDE));

    TmpfsMount empty(QStringLiteral("1m"), true);
    // Asserted and not skipped, because the mount above has already shown that mounting is
    // allowed.
    ASSERT_TRUE(empty.mounted());
    // Cleared so that the single error expected below is counted apart from the one before it.
    folder.lines.clear();
    auto none = folder.make_db(empty.path());
    EXPECT_FALSE(none->open());
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[ERROR]")))
        << folder.lines.join('\n').toStdString();
}

TEST(ProgressDb, AFullDiskGivesOneErrorAndNothingIsSetAside) {
    TmpfsMount mount(QStringLiteral("64k"), false);
    if (!mount.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    {
        QFile filler(mount.path() + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // write() may only fill QFile's buffer, so flush() is what meets the full disk; the loop
        // ends when either fails. Leaving the scope closes the file but keeps it on the disk, so
        // the space stays used.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ProgressFolder folder;
    auto db = folder.make_db(mount.path());
    EXPECT_FALSE(db->open());
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[ERROR]")))
        << folder.lines.join('\n').toStdString();
    // A lack of room must not be taken for an unreadable file.
    EXPECT_FALSE(QFileInfo::exists(mount.path() + "/" + ASIDE));
}

TEST(ProgressDb, ASecondProgramHoldingTheDatabaseIsWaitedFor) {
    ProgressFolder folder;
    valid_database(folder);
    QProcess locker;
    locker.start(QStringLiteral(QUELVO_DB_LOCKER), {folder.db_path(), QStringLiteral("1200")});
    ASSERT_TRUE(locker.waitForStarted());
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    // Opening must not begin until the other program reports its lock, or it might get to the file
    // first and test nothing.
    ASSERT_EQ(locker.readLine().trimmed(), QByteArray("locked"));

    auto db = folder.make_db();
    EXPECT_TRUE(db->open()) << folder.lines.join('\n').toStdString();
    EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
    locker.waitForFinished(10000);
    // Shows that the other program ended by itself and wasn't cut short.
    EXPECT_EQ(locker.exitCode(), 0);
}

// Another program holding the database for longer than opening waits: an up-to-date database
// opens all the same (its writes wait on their own); one that needs a schema step does not
// open yet and says it is held, without a line, for the caller to try again. Nothing is set
// aside either way.
TEST(ProgressDb, AProgramHoldingTheDatabaseTooLongDelaysOnlyWhatMustWrite) {
    for (const bool up_to_date : {true, false}) {
        ProgressFolder folder;
        valid_database(folder);
        std::vector<SchemaStep> steps = progress_schema_steps();
        // valid_database has brought the file to the last known step; one more step, numbered one
        // higher, is therefore pending and needs a write that the lock prevents.
        if (!up_to_date)
            steps.push_back({static_cast<int>(steps.size()) + 1,
                             {QStringLiteral("CREATE TABLE later (x INTEGER)")}});
        QProcess locker;
        // The lock outlasts the waiting time by 3000 ms, so it is still there when opening gives
        // up.
        locker.start(QStringLiteral(QUELVO_DB_LOCKER),
                     {folder.db_path(), QString::number(ProgressDb::BUSY_TIMEOUT_MS + 3000)});
        ASSERT_TRUE(locker.waitForStarted());
        ASSERT_TRUE(locker.waitForReadyRead(10000));
        auto db = folder.make_db({}, steps);
        EXPECT_EQ(db->open(), up_to_date);
        // The two results are opposites: the up-to-date database opens and isn't reported as held,
        // while the one with a pending step stays closed and is.
        EXPECT_EQ(db->held_elsewhere(), !up_to_date);
        EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.dir() + "/" + ASIDE));
        // Killed rather than waited for, since it would otherwise hold the lock for the rest of
        // its time.
        locker.kill();
        locker.waitForFinished();
    }
}

}  // namespace
}  // namespace quelvo::testing
