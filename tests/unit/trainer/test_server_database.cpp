#include "test_server_database.h"

#include "centre/roster_schema.h"
#include "centre/server_schema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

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
    _name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!run_sql(_admin->database(), QStringLiteral("CREATE DATABASE %1").arg(_name)))
        return;
    _owner = std::make_unique<ServerConnection>(conninfo());
    if (!_owner->open(&why) || !migrate_server(owner(), &why) ||
        !grant_app_role(owner(), TEST_APP_ROLE, &why) ||
        !grant_roster_rights(owner(), TEST_APP_ROLE, TEST_TRAINER_ROLE, &why)) {
        ADD_FAILURE() << why.toStdString();
        return;
    }
    _ok = true;
}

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
