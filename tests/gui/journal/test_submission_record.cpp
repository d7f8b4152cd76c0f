// A submission under real faults: the process killed at every one of its writes, another copy
// holding the statistics lock while the app is killed, a database held at login, a disk full
// or read-only through a whole sitting, two copies under one name, a database that lost its
// rows. After each: the attempt is recorded exactly once with all its rows, never offered for
// resuming, and never said to be saved before it is.
#include "journal_session.h"

#include "records/journal_client.h"
#include "records/progress_worker.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/small_disk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString NAME = QStringLiteral("Ada Obi");

int recorded_attempts(const JournalSession& s) {
    QFile file(s.stats_path());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QLatin1String("students"))
        .toObject()
        .value(NAME)
        .toObject()
        .value(QLatin1String("Leadership"))
        .toObject()
        .value(QLatin1String("attempts"))
        .toInt();
}

int question_rows(const JournalSession& s) {
    return sql_rows(s.db_path(), QStringLiteral("SELECT count(*) FROM question_record"))
        .value(0)
        .toInt();
}

QProcess* start_child(QProcess& child, const QStringList& arguments, const QString& preload = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!preload.isEmpty())
        env.insert(QStringLiteral("LD_PRELOAD"), preload);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(QUELVO_JOURNAL_CHILD), arguments);
    return &child;
}

// The next start: no "Resume Exam", exactly one attempt with all its rows, nothing left to
// complete; and the same once more.
void expect_recorded_once(JournalSession& s, const QString& context) {
    for (int start = 0; start < 2; ++start) {
        QUELVO_PRO* p = s.launch();
        s.login(NAME);
        QVERIFY2(s.boxes().shown.empty(), qPrintable(context));
        QVERIFY2(p->subject_selection_screen(), qPrintable(context));
        QVERIFY2(s.settle_storage(), qPrintable(context));
        QCOMPARE(recorded_attempts(s), 1);
        QCOMPARE(question_rows(s), 100);
        QVERIFY2(s.sittings().empty(), qPrintable(context));
    }
}

// A process that died before its submission's write-ahead record was on the disk left an
// unfinished exam: it is offered (the statistics do not hold it) and submitted now. Either
// way the attempt ends up recorded once. Returns whether it was offered.
[[maybe_unused]] bool expect_recorded_once_or_offered(JournalSession& s, const QString& context) {
    QUELVO_PRO* p = s.launch();
    s.boxes().answers = {true};
    s.login(NAME);
    const bool offered = !s.boxes().shown.empty();
    if (offered) {
        [&] {
            QCOMPARE(s.boxes().last().title, QStringLiteral("Resume Exam"));
            QCOMPARE(recorded_attempts(s), 0);
            s.boxes().answers = {false, true, true};
            s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
        }();
    }
    expect_recorded_once(s, context);
    return offered;
}

// The longest pause of the event loop while it lives.
class LoopWatch {
  public:
    LoopWatch() {
        QObject::connect(&ticks_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        ticks_.start(10);
        since_.start();
    }
    qint64 longest() const { return longest_; }

  private:
    QTimer ticks_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

QLabel* save_status(QUELVO_PRO* p) {
    return find<QLabel>(p, QStringLiteral("save_status"));
}

}  // namespace

class TestSubmissionRecord : public QObject {
    Q_OBJECT
  private slots:
    void killed_at_every_write_of_a_submission();
    void a_kill_while_another_copy_holds_the_statistics_lock_loses_nothing();
    void a_database_held_at_login_costs_the_student_nothing();
    void a_full_or_read_only_disk_is_never_reported_saved();
    void two_copies_with_one_name_keep_both_sittings();
    void rows_the_database_lost_are_written_again();
};

void TestSubmissionRecord::killed_at_every_write_of_a_submission() {
#ifndef QUELVO_KILL_AT_WRITE
    QSKIP("killing a process at a chosen write needs LD_PRELOAD (Linux)");
#else
    int points = 0;
    int offered = 0;
    for (int n = 1; n < 200; ++n) {
        QTemporaryDir dir;
        JournalSession s(dir.path());
        QProcess child;
        start_child(child, {QStringLiteral("submit"), dir.path(), NAME, QString::number(n)},
                    QStringLiteral(QUELVO_KILL_AT_WRITE));
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY2(out.contains("submitting") && !out.contains("no kill_at_write"), out.constData());
        const bool survived = child.exitStatus() == QProcess::NormalExit;
        if (!survived)
            ++points;
        const bool was_offered =
            expect_recorded_once_or_offered(s, QStringLiteral("killed at write %1").arg(n));
        if (QTest::currentTestFailed()) {
            qWarning("failed after a kill at write %d:\n%s", n, out.constData());
            return;
        }
        offered += was_offered ? 1 : 0;
        if (survived)
            break;  // every write of the submission has been a point of death
    }
    QVERIFY2(points - offered >= 10, qPrintable(QString::number(points)));
    qInfo("a submission killed at each of its %d writes: %d before its record was on the disk",
          points, offered);
#endif
}

void TestSubmissionRecord::a_kill_while_another_copy_holds_the_statistics_lock_loses_nothing() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    QProcess holder;
    holder.start(QStringLiteral(QUELVO_STATS_LOCK_HOLDER),
                 {s.stats_path(), QStringLiteral("60000")});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(10000));
    QVERIFY(holder.readLine().startsWith("locked"));

    QProcess child;
    start_child(child, {QStringLiteral("submit-and-wait"), dir.path(), NAME});
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("submitted") && waited.elapsed() < 30000) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("submitted"), out.constData());
    QTest::qWait(300);
    child.kill();  // while its attempt waits for the lock in memory
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(recorded_attempts(s), 0);
    holder.kill();
    QVERIFY(holder.waitForFinished(10000));
    QFile::remove(s.stats_path() + QStringLiteral(".lock"));  // the killed holder's

    expect_recorded_once(s, QStringLiteral("a kill during the lock wait"));
}

void TestSubmissionRecord::a_database_held_at_login_costs_the_student_nothing() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer('B');
    s.close();

    QProcess locker;
    locker.start(QStringLiteral(QUELVO_DB_LOCKER), {s.db_path(), QStringLiteral("6000")});
    QVERIFY(locker.waitForStarted());
    QVERIFY(locker.waitForReadyRead(10000));
    QCOMPARE(locker.readLine().trimmed(), QByteArray("locked"));
    QUELVO_PRO* p = s.launch();
    LoopWatch watch;
    s.boxes().answers = {true};
    s.login(NAME);
    // The unfinished exam is offered and goes on being written while the database is held.
    QCOMPARE(s.boxes().shown.size(), std::size_t(1));
    QCOMPARE(s.boxes().last().title, QStringLiteral("Resume Exam"));
    s.click_next();
    s.answer('C');
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    QVERIFY(save_status(p)->isHidden());
    QTest::qWait(500);
    QVERIFY2(watch.longest() < 1000, qPrintable(QString::number(watch.longest())));
    QVERIFY(locker.waitForFinished(20000));
    QVERIFY(s.settle_storage());
    QCOMPARE(question_rows(s), 100);
    QCOMPARE(s.console.filter(QStringLiteral("[ERROR]")), QStringList());
    expect_recorded_once(s, QStringLiteral("a database held at login"));
}

void TestSubmissionRecord::a_full_or_read_only_disk_is_never_reported_saved() {
    for (const bool read_only : {false, true}) {
        QTemporaryDir root;
        SmallDisk disk("256k");
        if (!disk.mounted())
            QSKIP(qPrintable(QStringLiteral("no tmpfs here (%1)").arg(disk.why())));
        JournalSession s(root.path(), 100, disk.folder());
        // Read-only from the start (a folder the student cannot write to), or full once the
        // sitting has begun (the disk fills up during the exam).
        if (read_only)
            QVERIFY(disk.remount(true));
        QUELVO_PRO* p = s.launch();
        s.login(NAME);
        s.start_practice();
        s.settle_storage();
        if (!read_only)
            disk.fill_leaving(0);
        for (int i = 0; i < 100; ++i) {
            s.answer(QChar(u'A' + i % 4));
            if (i < 99)
                s.click_next();
        }
        s.boxes().answers = {false, true, true};
        s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
        QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
        QLabel* status = save_status(p);
        QVERIFY(status && !status->isHidden());
        QVERIFY2(status->text().contains(QLatin1String("will be saved as soon as")),
                 qPrintable(status->text()));
        QCOMPARE(recorded_attempts(s), 0);

        // Room again: the retry writes the attempt, and only then the note goes.
        if (read_only)
            QVERIFY(disk.remount(false));
        else
            QVERIFY(QFile::remove(disk.path(QStringLiteral("fill"))));
        QTRY_VERIFY_WITH_TIMEOUT(status->isHidden(), 10000);
        QCOMPARE(recorded_attempts(s), 1);
        QVERIFY(s.settle_storage());
        s.close();
        expect_recorded_once(s, read_only ? QStringLiteral("read-only") : QStringLiteral("full"));
        s.close();
    }
}

void TestSubmissionRecord::two_copies_with_one_name_keep_both_sittings() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    // Two copies of the app, both answering under one name, both killed.
    QProcess first;
    QProcess second;
    for (QProcess* child : {&first, &second}) {
        start_child(*child, {QStringLiteral("answer"), dir.path(), NAME});
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        while (!out.contains("committed") && waited.elapsed() < 30000) {
            child->waitForReadyRead(100);
            out += child->readAllStandardOutput();
        }
        QVERIFY2(out.contains("committed"), out.constData());
        s.clock_now = s.clock_now.addSecs(60);
    }
    QTest::qWait(200);
    first.kill();
    second.kill();
    first.waitForFinished(10000);
    second.waitForFinished(10000);
    QCOMPARE(s.sittings().size(), std::size_t(2));

    QUELVO_PRO* p = s.launch();
    s.boxes().answers = {true};
    s.login(NAME);
    QCOMPARE(s.boxes().shown.size(), std::size_t(1));
    QVERIFY2(s.boxes().last().text.contains(
                 QLatin1String("(You have 1 more unfinished exam(s); they are offered after "
                               "this one.)")),
             qPrintable(s.boxes().last().text));
    QVERIFY(find<QPushButton>(p, QStringLiteral("submit_button")));
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QCOMPARE(recorded_attempts(s), 1);

    // The other sitting is offered at the next login, alone.
    s.launch();
    s.boxes().answers = {false};
    s.login(NAME);
    QCOMPARE(s.boxes().shown.size(), std::size_t(1));
    QVERIFY(!s.boxes().last().text.contains(QLatin1String("more unfinished")));
    QVERIFY(s.settle_storage());
    QVERIFY(s.sittings().empty());
}

void TestSubmissionRecord::rows_the_database_lost_are_written_again() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer('A');
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QVERIFY(s.settle_storage());
    QCOMPARE(question_rows(s), 100);
    s.close();
    {
        // What a write-ahead log rolled back after a crash leaves: the rows are gone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "lose");
        db.setDatabaseName(s.db_path());
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM question_record"));
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM applied_attempt"));
        db.close();
    }
    QSqlDatabase::removeDatabase("lose");
    QCOMPARE(question_rows(s), 0);
    s.launch();
    s.login(NAME);
    QVERIFY(s.boxes().shown.empty());
    QVERIFY(s.settle_storage());
    QCOMPARE(question_rows(s), 100);
    QCOMPARE(recorded_attempts(s), 1);
}

QTEST_MAIN(TestSubmissionRecord)
#include "test_submission_record.moc"
