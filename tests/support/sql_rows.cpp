/*
 * Reads test data straight from an SQLite file: each call registers a throwaway connection,
 * collects strings and unregisters it before returning.
 */
#include "tests/support/sql_rows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace quelvo::testing {

QStringList sql_rows(const QString& path, const QString& statement) {
    static std::atomic<int> counter{0};
    // Qt keeps connections by name, and reusing a name would replace the earlier connection.
    const QString name = QStringLiteral("test_reader_%1").arg(counter++);
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            rows << QStringLiteral("error: ") + db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(statement))
                rows << QStringLiteral("error: ") + query.lastError().text();
            // After a failed exec() next() returns false, so the error row stands alone.
            while (query.next())
                rows << query.value(0).toString();
        }
        db.close();
    }
    // The query and handle are already destroyed here; Qt warns when a connection is removed while
    // in use.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

}  // namespace quelvo::testing
