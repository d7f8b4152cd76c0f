// The centre server under a room's load: N simulated PCs (centre_pc processes, each with its
// own local database and connection) answering at one answer a second, with the server
// stopped (pg_ctl stop -m immediate) and started again once mid-run; then one PC's backlog of
// 10,000 records sent after its restart. Every row is counted on the server: none lost, none
// twice. Latency is from the commit of the local record to the server's transaction that took
// it (the PCs' clocks and the server's are this machine's one clock).
//   bench_centre_load [PCS] [SECONDS]

#include "bench/support/bench_timing.h"
#include "tests/centre/centre_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstdio>
#include <memory>
#include <vector>

#ifdef __unix__
#include <sys/resource.h>
#endif

using namespace quelvo;

namespace {

const QString DATABASE = QStringLiteral("centre_load");
const QString ROLE = QStringLiteral("app_load");

QProcess* start_pc(QObject* owner, const test::CentreServer& server, const QString& folder,
                   int index, const QStringList& args) {
    auto* process = new QProcess(owner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVO_CENTRE_HOST"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("QUELVO_CENTRE_PORT"), QString::number(server.port()));
    env.insert(QStringLiteral("QUELVO_CENTRE_DATABASE"), DATABASE);
    env.insert(QStringLiteral("QUELVO_CENTRE_USER"), ROLE);
    env.insert(QStringLiteral("QUELVO_CENTRE_PC"), QStringLiteral("PC-%1").arg(index));
    env.insert(QStringLiteral("PGPASSFILE"), server.password_file());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QStringLiteral(QUELVO_CENTRE_PC_PROGRAM), QStringList{folder} + args);
    return process;
}

// Hundreds of children, each with its pipes: more files than the usual soft limit of 1024.
void allow_many_files() {
#ifdef __unix__
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
#endif
}

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

void print(const char* name, double value, const char* unit) {
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    allow_many_files();
    const int pcs = argc > 1 ? std::atoi(argv[1]) : 300;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    QTemporaryDir state;
    test::CentreServer server(state.path());
    if (!server.ready() || !server.make_database(DATABASE, ROLE)) {
        std::fputs("[ERROR] the throwaway server could not be started\n", stderr);
        return 1;
    }
    QTemporaryDir folders;
    QObject owner;

    // 1. N PCs at one answer a second, the server crashed and started once mid-run.
    std::vector<QProcess*> processes;
    for (int i = 0; i < pcs; ++i)
        processes.push_back(start_pc(&owner, server, folders.filePath(QString::number(i)), i,
                                     {QStringLiteral("Student %1").arg(i), QString::number(seconds),
                                      QStringLiteral("1"), QStringLiteral("1000")}));
    QThread::msleep(seconds * 500);
    const qint64 down_at = QDateTime::currentMSecsSinceEpoch();
    server.crash();
    QThread::msleep(500);
    server.start_again();
    const qint64 up_at = QDateTime::currentMSecsSinceEpoch();
    QHash<QString, qint64> queued;
    int failed = 0;
    for (QProcess* process : processes) {
        const bool ok =
            process->waitForFinished(seconds * 1000 + 180000) && process->exitCode() == 0;
        const QByteArray out = process->readAll();
        if (!ok && failed++ == 0)
            std::fprintf(stderr, "a PC that failed said:\n%s\n", out.right(2000).constData());
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "queued")
                queued.insert(QString::fromLatin1(parts[1]), parts[2].toLongLong());
        }
    }
    ServerConnection owner_connection(server.owner_conninfo(DATABASE));
    QString why;
    owner_connection.open(&why);
    QSqlQuery query(owner_connection.database());
    query.exec(
        QStringLiteral("SELECT attempt_key::text, (extract(epoch FROM received_at) * 1000)"
                       "::bigint FROM attempt"));
    std::vector<double> all, outside;
    qint64 on_server = 0;
    while (query.next()) {
        ++on_server;
        const auto it = queued.constFind(query.value(0).toString());
        if (it == queued.constEnd())
            continue;
        const double latency = double(query.value(1).toLongLong() - *it);
        all.push_back(latency);
        if (*it < down_at - 1000 || *it > up_at + 5000)
            outside.push_back(latency);
    }
    query.exec(QStringLiteral("SELECT count(*), count(DISTINCT attempt_key) FROM question_record"));
    query.next();
    const qint64 records = query.value(0).toLongLong();
    const qint64 expected = qint64(pcs) * seconds;
    print("centre_load_pcs", pcs, "PCs");
    print("centre_load_pcs_failed", failed, "PCs");
    print("centre_load_answers_expected", double(expected), "answers");
    print("centre_load_attempts_on_server", double(on_server), "rows");
    print("centre_load_records_on_server", double(records), "rows");
    print("centre_load_lost", double(expected - records), "rows");
    print("centre_load_outage", double(up_at - down_at), "ms");
    print("centre_load_latency_p50", percentile(all, 0.50), "ms");
    print("centre_load_latency_p99", percentile(all, 0.99), "ms");
    print("centre_load_latency_p99_outside_outage", percentile(outside, 0.99), "ms");
    print("centre_load_latency_max", percentile(all, 1.0), "ms");

    // 2. A backlog of 10,000 records (100 attempts of 99 questions, and the attempts' own
    // rows): queued while the PC's database on the server is not there, the PC killed, then
    // started again against the server.
    const QString backlog = folders.filePath(QStringLiteral("backlog"));
    QProcess* holder = new QProcess(&owner);
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUELVO_CENTRE_HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("QUELVO_CENTRE_PORT"), QStringLiteral("1"));
        holder->setProcessEnvironment(env);
        holder->setProcessChannelMode(QProcess::MergedChannels);
        holder->start(QStringLiteral(QUELVO_CENTRE_PC_PROGRAM),
                      {backlog, QStringLiteral("Backlog"), QStringLiteral("100"),
                       QStringLiteral("99"), QStringLiteral("0"), QStringLiteral("--hold")});
        QByteArray out;
        while (!out.contains("holding") && holder->state() != QProcess::NotRunning) {
            holder->waitForReadyRead(500);
            out += holder->readAll();
        }
        holder->kill();
        holder->waitForFinished();
    }
    QElapsedTimer drained;
    drained.start();
    QProcess* again = start_pc(&owner, server, backlog, 9999,
                               {QStringLiteral("Backlog"), QStringLiteral("0"),
                                QStringLiteral("99"), QStringLiteral("0")});
    again->waitForFinished(120000);
    const double drain_ms = double(drained.elapsed());
    query.exec(
        QStringLiteral("SELECT (SELECT count(*) FROM question_record WHERE student ="
                       " 'Backlog') + (SELECT count(*) FROM attempt WHERE student ="
                       " 'Backlog')"));
    query.next();
    print("centre_backlog_rows", 10000, "rows");
    print("centre_backlog_rows_on_server", double(query.value(0).toLongLong()), "rows");
    print("centre_backlog_drain", drain_ms, "ms");
    return 0;
}
