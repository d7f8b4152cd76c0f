/*
 * Builds a database of its own for each test object and drops it again, and fills it with attempts
 * and answers. The connection string comes from a file in the folder that an environment variable
 * names. An admin connection creates and drops the database, an owner connection brings its schema
 * and rights up to date, and a third one is opened anew for each role asked for. Failures are
 * reported to the running test where they occur, and callers see them as false.
 */
#include "test_server_database.h"

#include "centre/roster_schema.h"
#include "centre/server_schema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// A file that is missing or cannot be opened gives an empty string, which the constructor takes as
// "no server". Trimming removes the line break at the file's end.
QString state_file(const char* name) {
    QFile file(QString::fromLocal8Bit(qgetenv("QUELVO_CENTRE_TEST_STATE")) + QLatin1Char('/') +
               QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

}  // namespace

bool run_sql(QSqlDatabase& db, const QString& statement) {
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
    return false;
}

// The number is written in hex and padded to twelve digits, so that keys sort like their sittings:
// 26 ends in 00000000001a.
QString test_attempt_key(qint64 sitting) {
    return QStringLiteral("00000000-0000-0000-0000-%1").arg(sitting, 12, 16, QLatin1Char('0'));
}

namespace {

// The caller has begun the transaction; a failed row rolls all of it back, so the caller has only
// to return.
bool exec_batch(QSqlDatabase& db, QSqlQuery& query) {
    if (query.exec())
        return true;
    ADD_FAILURE() << query.lastError().text().toStdString();
    db.rollback();
    return false;
}

}  // namespace

bool insert_attempts(QSqlDatabase& db, const std::vector<TestAttempt>& attempts) {
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO attempt (attempt_key, centre, pc, student, exam_key, mode, subject,"
        " taken_at, attempt_number, total, attempted, correct, wrong, score_percent,"
        " bank_fingerprint) VALUES (?::uuid, 'Centre', ?, ?, ?, 'simulation', ?, ?::timestamp,"
        " 1, ?, ?, ?, ?, ?, '')"));
    for (const TestAttempt& a : attempts) {
        // The values follow the order of the question marks. The exam key is bound twice, as exam
        // and as subject, and the total twice, as total and as attempted: 40 correct of 50 are
        // stored as 50 attempted and 10 wrong.
        for (const QVariant& v :
             {QVariant(test_attempt_key(a.sitting)), QVariant(a.pc), QVariant(a.student),
              QVariant(a.exam_key), QVariant(a.exam_key), QVariant(a.taken_at), QVariant(a.total),
              QVariant(a.total), QVariant(a.correct), QVariant(a.total - a.correct),
              QVariant(a.score_percent)})
            query.addBindValue(v);
        if (!exec_batch(db, query))
            return false;
    }
    return db.commit();
}

bool insert_answers(QSqlDatabase& db, const std::vector<TestAnswer>& answers) {
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO question_record (record_key, attempt_key, centre, pc, student, exam_key,"
        " mode, subject, question_id, answer, correct, taken_at, attempt_number)"
        " VALUES (gen_random_uuid(), ?::uuid, 'Centre', 'PC-01', 'S', 'Exam', 'simulation',"
        " ?, ?, ?, ?, '2026-12-01 10:00:00', 1)"));
    for (const TestAnswer& a : answers) {
        for (const QVariant& v : {QVariant(test_attempt_key(a.sitting)), QVariant(a.subject),
                                  QVariant(a.question_id), QVariant(a.answer), QVariant(a.correct)})
            query.addBindValue(v);
        if (!exec_batch(db, query))
            return false;
    }
    return db.commit();
}

TestServerDatabase::TestServerDatabase() {
    _base = state_file("conninfo");
    if (_base.isEmpty()) {
        ADD_FAILURE() << "no test server: QUELVO_CENTRE_TEST_STATE names no started server";
        return;
    }
    QString why;
    _admin = std::make_unique<ServerConnection>(_base);
    if (!_admin->open(&why)) {
        ADD_FAILURE() << why.toStdString();
        return;
    }
    // A letter followed by 32 hex digits is a valid name without quotes, and a new one each time
    // keeps tests that run side by side apart.
    _name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!run_sql(_admin->database(), QStringLiteral("CREATE DATABASE %1").arg(_name)))
        return;
    _owner = std::make_unique<ServerConnection>(conninfo());
    // The chain stops at the first step that fails, so the message printed is that step's. Only
    // when all have passed does ok() turn true.
    if (!_owner->open(&why) || !migrate_server(owner(), &why) ||
        !grant_app_role(owner(), TEST_APP_ROLE, &why) ||
        !grant_roster_rights(owner(), TEST_APP_ROLE, TEST_TRAINER_ROLE, &why)) {
        ADD_FAILURE() << why.toStdString();
        return;
    }
    _ok = true;
}

// The role and owner connections are closed first, and the drop runs on the admin connection, as
// PostgreSQL refuses to drop the database a session is using. The name is empty when the
// constructor stopped early, and then there is nothing to drop.
TestServerDatabase::~TestServerDatabase() {
    _role.reset();
    _owner.reset();
    if (_admin && !_name.isEmpty()) {
        QSqlQuery drop(_admin->database());
        drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(_name));
    }
}

QString TestServerDatabase::conninfo() const {
    return _base + QStringLiteral(" dbname=") + _name;
}

// Each call closes the connection of the call before, so a reference or query taken from that one
// must not be used any more. If opening fails, the test is marked as failed and the closed
// database is returned.
QSqlDatabase& TestServerDatabase::as(const QString& role) {
    _role.reset();
    _role = std::make_unique<ServerConnection>(conninfo());
    QString why;
    if (!_role->open(&why))
        ADD_FAILURE() << why.toStdString();
    else
        run_sql(_role->database(), QStringLiteral("SET ROLE %1").arg(role));
    return _role->database();
}

}  // namespace quelvo
