// The centre edition against a real PostgreSQL server: the schema and the app's rights, the
// sync worker across a server crash, the faults it meets, and PCs as processes of their own.

#include "centre/centre_rows.h"
#include "centre/centre_sync.h"
#include "centre/server_schema.h"
#include "centre_server.h"
#include "records/centre_outbox.h"
#include "records/question_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace quelvo {
namespace {

using test::CentreServer;

// Lines written by a sync worker's thread.
struct Lines {
    // Guards `lines` between the sync worker's thread, which appends through sink(), and the
    // test's thread, which polls through matching() while the sync still runs.
    std::mutex mutex;
    QStringList lines;
    // The returned function keeps a bare pointer to this object, so a Lines must outlive the sync
    // or connection that holds its sink. The tests declare it first, so it is destroyed last.
    LineSink sink() {
        return [this](const QString& line) {
            std::lock_guard lock(mutex);
            lines << line;
        };
    }
    // The start is escaped, so the brackets of "[WARN]" are matched as they stand and not as a
    // character class. The caller gets a list of its own, which it can use after the lock is
    // released.
    QStringList matching(const QString& start) {
        std::lock_guard lock(mutex);
        return lines.filter(
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start)));
    }
};

// `attempts` attempts of `questions` rows each, queued as the portal queues them.
std::vector<SubmittedAttempt> queue_attempts(ProgressDb& db, int attempts, int questions,
                                             qint64 first_id = 1) {
    std::vector<SubmittedAttempt> made;
    for (int n = 0; n < attempts; ++n) {
        SubmittedAttempt attempt;
        // Ids run on from `first_id`, so a second call with the same `first_id` makes the same
        // attempts again. The crash test relies on this for its duplicates.
        attempt.attempt_id = first_id + n;
        attempt.student = QStringLiteral("Ada");
        attempt.exam_key = QStringLiteral("Leadership");
        attempt.mode = QStringLiteral("practice");
        attempt.subject = attempt.exam_key;
        attempt.taken_at = QDateTime(QDate(2026, 12, 21), QTime(10, 0));
        attempt.figures = {questions, questions, 1, questions - 1, 10};
        attempt.attempt_number = n + 1;
        std::vector<QuestionRecord> rows;
        // Question ids are "0" to `questions` - 1 in each attempt, so a row is told apart only by
        // its attempt and its question together.
        for (int i = 0; i < questions; ++i)
            rows.push_back({attempt.student, attempt.exam_key, attempt.mode, attempt.subject,
                            QString::number(i), QStringLiteral("A"), QStringLiteral("B"),
                            attempt.taken_at, n + 1});
        // The attempt and its question rows are queued in one transaction, so the outbox holds
        // both or neither. An attempt of 5 questions makes 6 outbox entries: itself and its 5
        // rows.
        EXPECT_TRUE(db.transaction([&](QSqlDatabase& connection) {
            return queue_attempt_rows(connection, {QStringLiteral("C"), QStringLiteral("PC")},
                                      attempt, rows, nullptr);
        }));
        made.push_back(attempt);
    }
    return made;
}

// `sittings` study sittings of `questions` rows each (no attempts), queued as the portal does.
void queue_study_sittings(ProgressDb& db, int sittings, int questions, qint64 first_id) {
    for (int n = 0; n < sittings; ++n) {
        std::vector<QuestionRecord> rows;
        for (int i = 0; i < questions; ++i)
            rows.push_back({QStringLiteral("Ada"), QStringLiteral("Leadership"),
                            QStringLiteral("study"), QStringLiteral("Leadership"),
                            QString::number(i), QStringLiteral("C"), QStringLiteral("B"),
                            QDateTime(QDate(2026, 12, 21), QTime(11, 0)), 1});
        // With no attempt to take an id from, a sitting is known by `first_id` + n. The caller
        // starts at 1000, clear of the ids 1 to 300 that its attempts use.
        EXPECT_TRUE(db.transaction([&](QSqlDatabase& connection) {
            return queue_record_rows(connection, {QStringLiteral("C"), QStringLiteral("PC")},
                                     first_id + n, rows, nullptr);
        }));
    }
}

// A CentreSync given the same folder works on the same local database, so rows queued through this
// object are the ones it sends, and the test can watch the outbox shrink from here.
std::unique_ptr<ProgressDb> local_db(const QString& folder) {
    auto db = std::make_unique<ProgressDb>(
        folder, [] { return QDateTime::currentDateTime(); }, LineSink{});
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function with a
    // result does not allow.
    EXPECT_TRUE(db->open());
    return db;
}

// The rows of `from` ("attempt WHERE ...") on the server; -1 when it cannot be read.
qint64 count(CentreServer& server, const QString& database, const QString& from) {
    // `from` is pasted in behind FROM, so it may carry a WHERE or be a whole subquery. A failed
    // query gives -1, which the polling loops below take as "not there yet".
    return server.owner_query(database, QStringLiteral("SELECT count(*) FROM ") + from)
        .value_or(QStringLiteral("-1"))
        .toLongLong();
}

// The first init must report every step from 0 to the newest, a second one on the same database
// must find nothing to do and still exit with 0, and then the app's role tries what it may and may
// not do.
TEST(CentreInit, GivesTheAppRoleOnlyItsRowsAndRunsAgainUnchanged) {
    // Without a state folder this is the cluster shared by the fixture's tests. Roles belong to
    // the whole cluster and not to one database, so each test uses a role name of its own as well
    // as a database name.
    CentreServer server;
    ASSERT_TRUE(server.ready());
    QString output;
    ASSERT_TRUE(
        server.make_database(QStringLiteral("init_rights"), QStringLiteral("app_rights"), &output))
        << output.toStdString();
    EXPECT_TRUE(
        output.contains(QStringLiteral("from step 0 to step %1").arg(server_schema_known())))
        << output.toStdString();
    EXPECT_EQ(test::run_program(
                  QStringLiteral(QUELVO_CENTRE_TOOL),
                  {QStringLiteral("init"), server.owner_conninfo(QStringLiteral("init_rights")),
                   QStringLiteral("--app-role"), QStringLiteral("app_rights")},
                  &output),
              0);
    EXPECT_TRUE(output.contains(QStringLiteral("up to date (step %1)").arg(server_schema_known())))
        << output.toStdString();
    // The tool was handed a full connection string, and what it prints must not repeat a password
    // from it.
    EXPECT_FALSE(output.contains(QStringLiteral("password="))) << output.toStdString();
    // A role name is never pasted into SQL unchecked.
    EXPECT_EQ(test::run_program(
                  QStringLiteral(QUELVO_CENTRE_TOOL),
                  {QStringLiteral("init"), server.owner_conninfo(QStringLiteral("init_rights")),
                   QStringLiteral("--app-role"), QStringLiteral("x\"; DROP TABLE attempt; --")}),
              2);

    // Opened as the app's role and not as the owner, who would be allowed all of the statements
    // below.
    ServerConnection app(
        server.settings(QStringLiteral("init_rights"), QStringLiteral("app_rights")));
    QString why;
    ASSERT_TRUE(app.open(&why)) << why.toStdString();
    QSqlQuery query(app.database());
    EXPECT_TRUE(
        query.exec(QStringLiteral("INSERT INTO student_setting (student, name, value, pc) VALUES "
                                  "('Ada', 'exam_date', '2027-01-05', 'PC')")));
    EXPECT_TRUE(query.exec(QStringLiteral("UPDATE student_setting SET value = '2027-02-01'")));
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT count(*) FROM attempt")));
    // exec() is false for any error, a misspelt column included. Keep these statements valid
    // against the real schema, or they would fail for a reason other than a missing right.
    for (const char* forbidden :
         {"DELETE FROM student_setting", "UPDATE attempt SET score_percent = 100",
          "UPDATE schema_version SET version = 2", "CREATE TABLE mine (x integer)",
          "DROP TABLE question_record", "TRUNCATE attempt"})
        EXPECT_FALSE(query.exec(QString::fromLatin1(forbidden))) << forbidden;
}

TEST(CentreSync, SendsEveryRowExactlyOnceAcrossAServerCrash) {
    QTemporaryDir state;
    // A cluster of its own, since this test stops the server and would take the shared one away
    // from other tests.
    CentreServer server(state.path());
    ASSERT_TRUE(server.ready());
    const QString database = QStringLiteral("crash_sync");
    ASSERT_TRUE(server.make_database(database, QStringLiteral("app_crash")));
    QTemporaryDir folder;
    auto db = local_db(folder.path());
    // Enough rows that the send is still under way when the server goes down: 300 attempts with
    // 6000 question rows, and 1000 study rows. The outbox check after the crash fails if it was
    // not.
    const int attempts = 300, questions = 20;
    const int studies = 50;
    queue_attempts(*db, attempts, questions);
    queue_study_sittings(*db, studies, questions, 1000);
    // Rows queued twice, as when the removal after a send was lost: still kept once.
    queue_attempts(*db, 10, questions);
    queue_study_sittings(*db, 10, questions, 1000);

    Lines lines;
    {
        // The inner block destroys the sync before the final counts, so that nothing is sent and
        // no line is added while they are made.
        CentreSync sync(server.settings(database, QStringLiteral("app_crash")), folder.path(),
                        lines.sink());
        QElapsedTimer waited;
        waited.start();
        // The crash should fall in the middle of the send, so the test waits only until the first
        // question rows are on the server, looking every 5 ms.
        while (count(server, database, QStringLiteral("question_record")) <= 0 &&
               waited.elapsed() < 20000)
            QThread::msleep(5);
        ASSERT_TRUE(server.crash());
        // The worker keeps running against the stopped server, so that it can meet the outage
        // whose single warning is counted below.
        QThread::msleep(800);
        // An outbox that cannot be read counts as 0 here and fails the check.
        EXPECT_GT(outbox_count(*db, OUTBOX_KINDS).value_or(0), 0)
            << "the crash came after the whole send";
        ASSERT_TRUE(server.start_again());
        ASSERT_TRUE(sync.wait_sent(30000)) << lines.lines.join('\n').toStdString();
    }
    // outbox_count gives an optional, and an empty one is not equal to 0, so a failed read cannot
    // pass for an empty outbox.
    EXPECT_EQ(outbox_count(*db, OUTBOX_KINDS), 0);
    // Study sittings bring question rows but no attempt, so only the 300 attempts count here, the
    // ten queued twice once each.
    EXPECT_EQ(count(server, database, QStringLiteral("attempt")), attempts);
    // (300 + 50) * 20 = 7000 rows.
    EXPECT_EQ(count(server, database, QStringLiteral("question_record")),
              (attempts + studies) * questions);
    // The total alone would not show one row lost and another kept twice. With 7000 distinct pairs
    // of attempt and question as well, each pair is there once.
    EXPECT_EQ(
        count(server, database,
              QStringLiteral("(SELECT DISTINCT attempt_key, question_id FROM question_record) d")),
        (attempts + studies) * questions);
    EXPECT_EQ(count(server, database, QStringLiteral("question_record WHERE mode = 'study'")),
              studies * questions);
    // One outage gives one warning, however often the worker retries. The server's own shutdown
    // notice does not add to the count, since notice_line gives it [INFO].
    EXPECT_EQ(lines.matching(QStringLiteral("[WARN]")).size(), 1)
        << lines.lines.join('\n').toStdString();
    // The bracket after "server" matters: lines that pass on the server's notices start with
    // "[INFO] The centre server says:" and must not be counted.
    EXPECT_EQ(lines.matching(QStringLiteral("[INFO] The centre server (")).size(), 1);
}

// One case of the fault test. `name` is the label in a failure message and also what the loop
// compares to prepare the fault, so a renamed case must be renamed in both places.
struct Fault {
    const char* name;
    const char* expected;  // in the one line
    CentreStatus::State state;
};

// Each fault gets a fresh local database with 2 attempts of 5 questions, a sync that meets the
// fault, and then the same checks: one line, the right state, and all 12 outbox entries still
// there.
TEST(CentreSync, EachFaultGivesOneClearLineAndKeepsTheRows) {
    CentreServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.make_database(QStringLiteral("faults"), QStringLiteral("app_faults")));
    ASSERT_TRUE(
        server.make_database(QStringLiteral("faults_newer"), QStringLiteral("app_faults_newer")));
    // A step far above the known one makes this look like a database set up by a later release.
    ASSERT_TRUE(server.owner_query(QStringLiteral("faults_newer"),
                                   QStringLiteral("UPDATE schema_version SET version = 99")));
    ASSERT_TRUE(server.owner_query(QStringLiteral("postgres"),
                                   QStringLiteral("CREATE DATABASE faults_bare")));
    // The role is let in so that the fault it meets is the missing schema and not a refused
    // connection. It must come after make_database, which creates app_faults.
    ASSERT_TRUE(
        server.owner_query(QStringLiteral("faults_bare"),
                           QStringLiteral("GRANT CONNECT ON DATABASE faults_bare TO app_faults")));

    // Only the newer schema ends in Refused; the other four are Offline. "%known" stands for the
    // newest schema step this build knows and is filled in at the comparison, so a new step needs
    // no change here.
    const Fault faults[] = {
        {"unreachable", "cannot be reached: connection to server at \"127.0.0.1\", port 1 failed",
         CentreStatus::State::Offline},
        {"wrong password", "password authentication failed for user \"app_faults\"",
         CentreStatus::State::Offline},
        {"no database", "database \"faults_missing\" does not exist", CentreStatus::State::Offline},
        {"not set up",
         "is not set up for QUELVO PRO (schema step 0 of %known; run quelvo-centre init)",
         CentreStatus::State::Offline},
        {"newer schema",
         "has schema step 99, newer than this version of QUELVO PRO knows (%known): nothing is "
         "written "
         "to it",
         CentreStatus::State::Refused},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const QString name = QString::fromLatin1(fault.name);
        // Each case starts from settings that work and spoils one thing, so the line it gets can
        // come only from that fault. "wrong password" leaves the settings alone and changes the
        // password file instead.
        CentreSettings settings =
            server.settings(QStringLiteral("faults"), QStringLiteral("app_faults"));
        if (name == "unreachable")
            settings.port = 1;
        if (name == "no database")
            settings.database = QStringLiteral("faults_missing");
        if (name == "not set up")
            settings.database = QStringLiteral("faults_bare");
        if (name == "newer schema")
            settings =
                server.settings(QStringLiteral("faults_newer"), QStringLiteral("app_faults_newer"));
        // The password file as it was, read before set_password changes it, so that it can be put
        // back at the end of the case.
        const QString right = [&] {
            QFile file(server.password_file());
            file.open(QIODevice::ReadOnly);
            return QString::fromUtf8(file.readAll());
        }();
        // Done before the sync is created, since libpq reads the password file when it connects.
        if (name == "wrong password")
            server.set_password(QStringLiteral("app_faults"), QStringLiteral("not-the-password"));

        QTemporaryDir folder;
        auto db = local_db(folder.path());
        queue_attempts(*db, 2, 5);
        Lines lines;
        {
            CentreSync sync(settings, folder.path(), lines.sink());
            QElapsedTimer waited;
            waited.start();
            // Log lines start with their level in brackets, so "[" matches the first line of any
            // level.
            while (lines.matching(QStringLiteral("[")).isEmpty() && waited.elapsed() < 10000)
                QThread::msleep(10);
            QThread::msleep(1500);  // retries meanwhile say nothing more
            EXPECT_EQ(sync.status().state, fault.state);
            // 2 attempts * (1 attempt + 5 question rows) = 12: nothing was sent and nothing
            // dropped.
            EXPECT_EQ(sync.status().waiting, 12);
            EXPECT_TRUE(
                centre_status_text(sync.status()).startsWith(QStringLiteral("Centre server: ")));
        }
        // ASSERT, because the checks below read lines[0], which an empty list does not have. The
        // sync is gone by now, so the list is read without the lock.
        ASSERT_EQ(lines.lines.size(), 1) << lines.lines.join('\n').toStdString();
        EXPECT_TRUE(lines.lines[0].contains(
            QString::fromUtf8(fault.expected)
                .replace(QStringLiteral("%known"), QString::number(server_schema_known()))))
            << lines.lines[0].toStdString();
        EXPECT_FALSE(lines.lines[0].contains(QStringLiteral("not-the-password")));
        EXPECT_EQ(outbox_count(*db, OUTBOX_KINDS), 12);
        // The cases after this one log in as app_faults too, and would stop at the wrong password
        // instead of their own fault.
        if (name == "wrong password") {
            QFile file(server.password_file());
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(right.toUtf8());
        }
    }
    // "faults" was the target of the wrong password case and "faults_newer" of the newer schema:
    // neither may have received an attempt.
    EXPECT_EQ(count(server, QStringLiteral("faults"), QStringLiteral("attempt")), 0);
    EXPECT_EQ(count(server, QStringLiteral("faults_newer"), QStringLiteral("attempt")), 0);
}

TEST(CentreSync, WithoutASinkDropsItsLinesAndThoseOfItsLocalDatabase) {
    // A damaged local database is set aside with a warning, the server cannot be reached: both
    // lines go nowhere, and the sync goes on working offline.
    QTemporaryDir folder;
    {
        QFile damaged(QDir(folder.path()).filePath(ProgressDb::FILE_NAME));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // 4096 times the letter x is no database, so the sync's local database cannot open this
        // file as it is.
        damaged.write(QByteArray(4096, 'x'));
    }
    // Host and port are enough: the connection fails before a user or a database would matter.
    CentreSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = 1;
    {
        CentreSync sync(settings, folder.path(), {});
        QElapsedTimer waited;
        waited.start();
        // With no sink there is no line to wait for, so the test watches the status leave
        // Connecting.
        while (sync.status().state == CentreStatus::State::Connecting && waited.elapsed() < 10000)
            QThread::msleep(10);
        EXPECT_EQ(sync.status().state, CentreStatus::State::Offline);
    }
    // Counted after the sync is destroyed. Every file in the folder counts, so a side file left
    // beside the database would make this fail.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);  // the new one and the old
}

TEST(CentreSync, ConnectsWithSslRequiredToASelfSignedServer) {
    CentreServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.make_database(QStringLiteral("ssl_required"), QStringLiteral("app_ssl")));
    CentreSettings settings =
        server.settings(QStringLiteral("ssl_required"), QStringLiteral("app_ssl"));
    // With "require" libpq insists on encryption but does not demand a certificate from a known
    // authority, which is why a self-signed server will do. "verify-ca" and "verify-full" would
    // need its root certificate.
    settings.sslmode = QStringLiteral("require");
    ServerConnection connection(settings);
    QString why;
    ASSERT_TRUE(connection.open(&why)) << why.toStdString();
    QSqlQuery query(connection.database());
    // Asks the server itself whether this very connection is encrypted: pg_backend_pid() picks out
    // the row of the session that runs the query.
    ASSERT_TRUE(
        query.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")));
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(query.value(0).toBool());

    QTemporaryDir folder;
    auto db = local_db(folder.path());
    // 3 attempts of 4 questions give the 12 question rows expected below.
    queue_attempts(*db, 3, 4);
    CentreSync sync(settings, folder.path(), {});
    ASSERT_TRUE(sync.wait_sent(20000));
    EXPECT_EQ(count(server, QStringLiteral("ssl_required"), QStringLiteral("question_record")), 12);
}

TEST(CentreSync, AStudentsSettingFollowsThemToTheServer) {
    CentreServer server;
    ASSERT_TRUE(server.ready());
    const QString database = QStringLiteral("settings_sent");
    ASSERT_TRUE(server.make_database(database, QStringLiteral("app_settings")));
    QTemporaryDir folder;
    auto db = local_db(folder.path());
    // A QSqlDatabase is a handle: this copy and the one inside `db` are the same connection, so
    // what is set up on it also holds for set_exam_date below.
    QSqlDatabase connection = db->database();
    QString why;
    ASSERT_TRUE(queue_settings_on(connection, &why)) << why.toStdString();
    CentreSync sync(server.settings(database, QStringLiteral("app_settings")), folder.path(), {});
    const auto on_server = [&] {
        // owner_query returns only the first column of the first row, so the four fields are
        // joined into one text. In SQL a NULL in any of them would make the whole text NULL, so a
        // cleared value has to be an empty string.
        return server.owner_query(database,
                                  QStringLiteral("SELECT student || ' ' || name || ' ' ||"
                                                 " value || ' ' || pc FROM student_setting"));
    };
    // The same setting is set, changed and cleared. A null QDate clears it: the row stays with an
    // empty value, which leaves the two spaces before PC-01 in the last text.
    for (const auto& [date, expected] :
         {std::pair{QDate(2027, 1, 5), "Ada exam_date 2027-01-05 PC-01"},
          std::pair{QDate(2027, 2, 1), "Ada exam_date 2027-02-01 PC-01"},
          std::pair{QDate(), "Ada exam_date  PC-01"}}) {
        ASSERT_TRUE(set_exam_date(*db, QStringLiteral("Ada"), date));
        // Each date is sent and checked before the next is set, so the server is seen in all three
        // states and not only in the last.
        sync.wake();
        ASSERT_TRUE(sync.wait_sent(10000));
        EXPECT_EQ(on_server(), std::optional<QString>(QString::fromLatin1(expected)));
    }
}

// A PC as a process of its own (centre_pc), pointed at `database`.
QProcess* start_pc(QObject* parent, const CentreServer& server, const QString& database,
                   const QString& role, const QString& folder, const QString& pc,
                   const QStringList& args,
                   QProcess::ProcessChannelMode channels = QProcess::MergedChannels) {
    // Owned by `parent`, so a test that stops early leaves no process behind: deleting a QProcess
    // kills a program that still runs.
    auto* process = new QProcess(parent);
    // The inherited environment is kept, and the values below replace any of the same name, so
    // settings on the developer's machine do not lead the PC to another server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVO_CENTRE_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("QUELVO_CENTRE_PORT"), QString::number(server.port()));
    env.insert(QStringLiteral("QUELVO_CENTRE_DATABASE"), database);
    env.insert(QStringLiteral("QUELVO_CENTRE_USER"), role);
    env.insert(QStringLiteral("QUELVO_CENTRE_PC"), pc);
    // The password reaches the PC only through this file, and is neither in the arguments nor in a
    // variable.
    env.insert(QStringLiteral("PGPASSFILE"), server.password_file());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(channels);
    // The folder comes first, then `args`: student, number of attempts, questions in each, pause
    // between attempts in milliseconds, and for some tests --hold, which keeps the program
    // running.
    process->start(QStringLiteral(QUELVO_CENTRE_PC_PROGRAM), QStringList{folder} + args);
    return process;
}

TEST(CentrePcs, AKilledPcSendsItsOutboxAtItsNextStart) {
    CentreServer server;
    ASSERT_TRUE(server.ready());
    QObject owner;
    QTemporaryDir folder;
    // The database is not there yet: the rows wait in the PC's outbox when it is killed.
    QProcess* pc = start_pc(&owner, server, QStringLiteral("killed_pc"),
                            QStringLiteral("app_killed"), folder.path(), QStringLiteral("PC-07"),
                            {QStringLiteral("Ada"), QStringLiteral("5"), QStringLiteral("10"),
                             QStringLiteral("0"), QStringLiteral("--hold")});
    QElapsedTimer waited;
    waited.start();
    QByteArray out;
    // Ends at the word, after 20 s, or when the program has stopped. The output is collected in
    // `out` because the word may arrive split over two reads.
    while (!out.contains("holding") && waited.elapsed() < 20000 &&
           pc->state() != QProcess::NotRunning) {
        pc->waitForReadyRead(200);
        out += pc->readAll();
    }
    ASSERT_TRUE(out.contains("holding")) << out.toStdString();
    // The program gets no chance to tidy up, so only what its outbox had already stored can reach
    // the server later.
    pc->kill();  // SIGKILL
    ASSERT_TRUE(pc->waitForFinished(5000));

    ASSERT_TRUE(server.make_database(QStringLiteral("killed_pc"), QStringLiteral("app_killed")));
    // The same folder and PC name, but 0 new attempts: whatever arrives on the server was left in
    // the outbox by the killed run.
    QProcess* again = start_pc(
        &owner, server, QStringLiteral("killed_pc"), QStringLiteral("app_killed"), folder.path(),
        QStringLiteral("PC-07"),
        {QStringLiteral("Ada"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("0")});
    ASSERT_TRUE(again->waitForFinished(30000));
    EXPECT_EQ(again->exitCode(), 0) << again->readAll().toStdString();
    EXPECT_EQ(
        count(server, QStringLiteral("killed_pc"), QStringLiteral("attempt WHERE pc = 'PC-07'")),
        5);
    // 5 attempts * 10 questions = 50 rows.
    EXPECT_EQ(count(server, QStringLiteral("killed_pc"), QStringLiteral("question_record")), 50);
}

// Both PCs run at the same time with the same student and the same arguments; only the folder and
// the PC name differ. Attempts mistaken for one another would bring a count below 20.
TEST(CentrePcs, TwoPcsWithTheSameStudentKeepBothHistories) {
    CentreServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.make_database(QStringLiteral("two_pcs"), QStringLiteral("app_two")));
    QObject owner;
    QTemporaryDir first, second;
    const QStringList args = {QStringLiteral("Ada"), QStringLiteral("20"), QStringLiteral("5"),
                              QStringLiteral("0")};
    QProcess* a = start_pc(&owner, server, QStringLiteral("two_pcs"), QStringLiteral("app_two"),
                           first.path(), QStringLiteral("PC-A"), args);
    QProcess* b = start_pc(&owner, server, QStringLiteral("two_pcs"), QStringLiteral("app_two"),
                           second.path(), QStringLiteral("PC-B"), args);
    ASSERT_TRUE(a->waitForFinished(30000));
    ASSERT_TRUE(b->waitForFinished(30000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAll().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAll().toStdString();
    // One text for the whole result, since owner_query returns a single value. The ORDER BY inside
    // string_agg fixes the order of the PCs.
    EXPECT_EQ(server.owner_query(
                  QStringLiteral("two_pcs"),
                  QStringLiteral(
                      "SELECT string_agg(pc || '=' || n, ',' ORDER BY pc) FROM"
                      " (SELECT pc, count(*) n FROM attempt WHERE student = 'Ada' GROUP BY pc) t")),
              QStringLiteral("PC-A=20,PC-B=20"));
    // 2 PCs * 20 attempts * 5 questions = 200 rows.
    EXPECT_EQ(count(server, QStringLiteral("two_pcs"), QStringLiteral("question_record")), 200);
}

}  // namespace
}  // namespace quelvo

// A main of its own, because Qt's SQL drivers and processes need a QCoreApplication that lives as
// long as the tests. The tests below it run too: gtest registers them before main starts.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace quelvo {
namespace {

// notice_line is tried without a server. The level follows the severity except for the shutdown
// notice, a line break becomes a space, and an empty last field leaves no space at the end.
TEST(ServerNotices, AreOneLineOfOursEach) {
    const struct {
        ServerNotice notice;
        const char* line;
    } cases[] = {
        {{"WARNING", "01000", "disk nearly full", "2 MB left"},
         "[WARN] The centre server says: disk nearly full 2 MB left"},
        {{"NOTICE", "42P07", "relation \"attempt\" already exists, skipping", ""},
         "[INFO] The centre server says: relation \"attempt\" already exists, skipping"},
        // The sync says in its own one line that the server went away.
        {{"WARNING", "57P01", "terminating connection due to immediate shutdown command", ""},
         "[INFO] The centre server says: terminating connection due to immediate shutdown "
         "command"},
        {{"WARNING", "01000", "two\nlines", ""}, "[WARN] The centre server says: two lines"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notice_line(c.notice), QString::fromUtf8(c.line)) << c.line;
}

// The warning that a server sends as it shuts down reaches the PC's console as our line, and
// nothing of libpq's own goes to standard error.
TEST(ServerNotices, TheShutdownWarningGoesToOurConsole) {
    QTemporaryDir state;
    CentreServer server(state.path());
    ASSERT_TRUE(server.ready());
    const QString database = QStringLiteral("notices");
    ASSERT_TRUE(server.make_database(database, QStringLiteral("app_notices")));
    {
        // A notice raised by a statement, on a connection of the app.
        Lines lines;
        ServerConnection connection(server.settings(database, QStringLiteral("app_notices")),
                                    lines.sink());
        QString why;
        ASSERT_TRUE(connection.open(&why)) << why.toStdString();
        QSqlQuery query(connection.database());
        // A DO block can raise a warning at will, without a real fault on the server.
        ASSERT_TRUE(
            query.exec(QStringLiteral("DO $$ BEGIN RAISE WARNING 'disk nearly full'; "
                                      "END $$")));
        // Checked straight after exec(), so the notice must have reached the sink by the time the
        // statement returns.
        EXPECT_EQ(lines.lines,
                  QStringList{QStringLiteral("[WARN] The centre server says: disk nearly full")});
    }
    QObject owner;
    QTemporaryDir folder;
    // Two attempts 3000 ms apart leave a gap in which to stop the server. The channels are
    // separate so that standard error can be checked on its own.
    QProcess* pc = start_pc(&owner, server, database, QStringLiteral("app_notices"), folder.path(),
                            QStringLiteral("PC-03"),
                            {QStringLiteral("Ada"), QStringLiteral("2"), QStringLiteral("5"),
                             QStringLiteral("3000"), QStringLiteral("--hold")},
                            QProcess::SeparateChannels);
    QElapsedTimer waited;
    waited.start();
    while (count(server, database, QStringLiteral("attempt")) != 1 && waited.elapsed() < 20000)
        QThread::msleep(50);
    // The loop may also end by its time limit, so the starting point is confirmed: the first
    // attempt has arrived and the second has not.
    ASSERT_EQ(count(server, database, QStringLiteral("attempt")), 1);
    // Down before the second attempt (3 s after the first) is sent.
    ASSERT_TRUE(server.crash());
    QByteArray out;
    waited.restart();
    while (!out.contains("[WARN] The centre server (") && waited.elapsed() < 15000) {
        pc->waitForReadyRead(200);
        out += pc->readAllStandardOutput();
    }
    // Started with --hold, the program would not end by itself.
    pc->kill();
    ASSERT_TRUE(pc->waitForFinished(5000));
    // Picks up what was written between the last read and the kill.
    out += pc->readAllStandardOutput();
    // Its one line of the outage, and the server's own words beside it.
    EXPECT_TRUE(
        out.contains("[INFO] The centre server says: terminating connection due to "
                     "immediate shutdown command"))
        << out.toStdString();
    // The outage line is the only warning: the server's shutdown notice, sent as a WARNING, is
    // printed as [INFO].
    EXPECT_EQ(out.count("[WARN]"), 1) << out.toStdString();
    EXPECT_EQ(pc->readAllStandardError().toStdString(), std::string());
    // Leaves the cluster running, as it was before the crash, for the destructor to stop.
    ASSERT_TRUE(server.start_again());
}

}  // namespace
}  // namespace quelvo
