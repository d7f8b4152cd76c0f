// A second program that holds quelvo_progress.db: it opens the file given as its first
// argument, takes an exclusive lock, says "locked" on standard output, keeps the lock for the
// milliseconds given as its second argument, and lets it go.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open())
        return 3;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return 4;
    // An exclusive lock in WAL mode is taken by the first write.
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS locker_probe (x)"));
    query.exec(QStringLiteral("INSERT INTO locker_probe VALUES (1)"));
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::msleep(QString::fromLocal8Bit(argv[2]).toULong());
    query.exec(QStringLiteral("ROLLBACK"));
    return 0;
}
