// One simulated PC of a centre, for the centre tests and the load benchmark: its own progress
// database in FOLDER and its own sync worker, pointed at the server by the QUELVO_CENTRE_*
// variables. It submits ATTEMPTS attempts of QUESTIONS questions each, one every INTERVAL_MS
// (0: as fast as it can), each written with its outbox rows in one transaction, and prints
// "queued <attempt key> <UTC ms>" for each. Then it waits until the server has everything
// (prints "sent") or, with --hold, waits to be killed.
//   centre_pc FOLDER STUDENT ATTEMPTS QUESTIONS INTERVAL_MS [--hold]

#include "centre/centre_rows.h"
#include "centre/centre_sync.h"
#include "records/progress_db.h"
#include "records/question_records.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

using namespace quelvo;

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

SubmittedAttempt make_attempt(const QString& student, int questions, int number) {
    SubmittedAttempt attempt;
    attempt.attempt_id = static_cast<qint64>(QRandomGenerator::global()->generate64() >> 1);
    attempt.student = student;
    attempt.exam_key = QStringLiteral("Leadership");
    attempt.mode = QStringLiteral("practice");
    attempt.subject = attempt.exam_key;
    const QDateTime now = QDateTime::currentDateTime();
    attempt.taken_at = now.addMSecs(-now.time().msec());
    attempt.figures = {questions, questions, questions / 2, questions - questions / 2, 50};
    attempt.attempt_number = number;
    return attempt;
}

std::vector<QuestionRecord> rows_of(const SubmittedAttempt& attempt, int questions) {
    std::vector<QuestionRecord> rows;
    for (int i = 0; i < questions; ++i)
        rows.push_back({attempt.student, attempt.exam_key, attempt.mode, attempt.subject,
                        QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')),
                        i % 2 ? QStringLiteral("A") : QStringLiteral("B"), QStringLiteral("A"),
                        attempt.taken_at, attempt.attempt_number});
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6) {
        std::fputs("usage: centre_pc FOLDER STUDENT ATTEMPTS QUESTIONS INTERVAL_MS [--hold]\n",
                   stderr);
        return 2;
    }
    const QString folder = args[1];
    const QString student = args[2];
    const int attempts = args[3].toInt();
    const int questions = args[4].toInt();
    const int interval_ms = args[5].toInt();
    const bool hold = args.size() > 6 && args[6] == QLatin1String("--hold");
    const LineSink sink = [](const QString& line) { say(line); };

    const auto settings = load_centre_settings({}, QProcessEnvironment::systemEnvironment(), sink);
    if (!settings)
        return 2;
    QDir().mkpath(folder);
    ProgressDb db(
        folder, [] { return QDateTime::currentDateTime(); }, sink);
    if (!db.open())
        return 1;
    CentreSync sync(*settings, folder, sink);
    const CentreIdentity identity{settings->centre_name, settings->pc_name};
    for (int n = 1; n <= attempts; ++n) {
        const SubmittedAttempt attempt = make_attempt(student, questions, n);
        const auto rows = rows_of(attempt, questions);
        QString why;
        const bool ok = write_question_records(
            db, rows, &why, attempt.attempt_id, [&](QSqlDatabase& connection, QString* failure) {
                return queue_attempt_rows(connection, identity, attempt, rows, failure);
            });
        if (!ok) {
            say(QStringLiteral("[ERROR] %1").arg(why));
            return 1;
        }
        sync.wake();
        say(QStringLiteral("queued %1 %2")
                .arg(attempt_key(attempt.attempt_id).toString(QUuid::WithoutBraces))
                .arg(QDateTime::currentMSecsSinceEpoch()));
        if (interval_ms > 0)
            QThread::msleep(interval_ms);
    }
    if (hold) {
        say(QStringLiteral("holding"));
        for (;;)
            QThread::sleep(60);
    }
    if (!sync.wait_sent(120000)) {
        say(QStringLiteral("[ERROR] not everything was sent"));
        return 1;
    }
    say(QStringLiteral("sent"));
    return 0;
}
