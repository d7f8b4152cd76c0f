// Pulling the plug: the exam runs in a real child process that is killed with SIGKILL at
// random moments, again and again, each run resuming the journal's exam. After every kill the
// sitting file holds every answer the child saw committed, and the next run resumes exactly
// what the file holds.
#include "journal_session.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

struct Committed {
    QByteArray answers;
    int index = -1;
    int time_left = -1;
};

struct Stored {
    QByteArray answers;
    int index = -1;
    int time_left = -1;
};

Stored stored(const JournalSession& session) {
    Stored s;
    const std::vector<SittingFile> files = session.sittings();
    if (files.empty())
        return s;
    for (const QString& answer : files.front().entry.answers)
        s.answers += answer.isEmpty() ? '-' : answer[0].toLatin1();
    s.index = files.front().entry.current_index;
    s.time_left = files.front().entry.time_left;
    return s;
}

}  // namespace

class TestJournalCrash : public QObject {
    Q_OBJECT
  private slots:
    void killed_at_random_moments();
};

void TestJournalCrash::killed_at_random_moments() {
    QTemporaryDir dir;
    JournalSession session(dir.path());
    QRandomGenerator random(20261221);
    constexpr int KILLS = 30;
    QElapsedTimer budget;
    budget.start();
    int kills = 0;
    int resumes = 0;
    std::optional<Stored> before;
    for (int round = 0; round < KILLS && budget.elapsed() < 120000; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(QUELVO_JOURNAL_CHILD),
                    {QStringLiteral("answer"), dir.path(), QStringLiteral("Ada Obi")});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Every other run is killed at a random moment of its start (opening the database,
        // login, resume); the others once the exam is on screen, a random while later.
        const bool early = round % 2 == 1;
        if (!early) {
            QElapsedTimer started;
            started.start();
            while (!out.contains("resumed") && !out.contains("started") &&
                   started.elapsed() < 30000) {
                child.waitForReadyRead(100);
                out += child.readAllStandardOutput();
            }
            QVERIFY2(out.contains("resumed") || out.contains("started"), out.constData());
        }
        const int wait_ms = static_cast<int>(random.bounded(early ? 0 : 30, early ? 900 : 700));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < wait_ms && !out.contains("done")) {
            child.waitForReadyRead(5);
            out += child.readAllStandardOutput();
        }
        child.kill();  // SIGKILL (TerminateProcess on Windows)
        child.waitForFinished(10000);
        out += child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        ++kills;

        if (before && before->answers.size() == 100 && out.contains("resumed")) {
            // The run resumed exactly what the database held.
            QList<QByteArray> first;
            for (const QByteArray& line : out.split('\n')) {
                if (line.startsWith("resumed ")) {
                    first = line.split(' ');
                    break;
                }
            }
            QCOMPARE(first.value(1), before->answers);
            QCOMPARE(first.value(2).toInt(), before->index);
            QCOMPARE(first.value(3).toInt(), before->time_left);
            ++resumes;
        } else if (before && before->answers.size() == 100) {
            QVERIFY2(!out.contains("started"), "a run started afresh instead of resuming");
        }

        // The last complete "committed" line is the newest state the child knew was on disk.
        Committed last;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 4 && parts[0] == "committed" && parts[1].size() == 100)
                last = {parts[1], parts[2].toInt(), parts[3].toInt()};
        }
        QVERIFY2(session.sittings().size() <= 1, "a killed run left a second sitting");
        const Stored now = stored(session);
        if (now.answers.isEmpty()) {
            // Killed before the first sitting was written: nothing may be claimed committed.
            QVERIFY2(!out.contains("committed"), out.constData());
            continue;
        }
        QCOMPARE(now.answers.size(), qsizetype(100));
        for (int i = 0; i < last.answers.size(); ++i) {
            if (last.answers[i] != '-')
                QVERIFY2(now.answers[i] == last.answers[i],
                         qPrintable(QStringLiteral("round %1, question %2: committed %3, stored %4")
                                        .arg(round)
                                        .arg(i + 1)
                                        .arg(QChar(last.answers[i]))
                                        .arg(QChar(now.answers[i]))));
        }
        before = now;
        if (!now.answers.contains('-'))
            break;  // every question answered: the exam is complete on disk
    }
    QVERIFY(kills >= 10);
    QVERIFY(resumes >= 5);
    qInfo("kills: %d, resumed runs checked: %d", kills, resumes);
}

QTEST_MAIN(TestJournalCrash)
#include "test_journal_crash.moc"
