#include "centre/server_connection.h"

#include <QSqlError>
#include <QUuid>

namespace quelvo {

namespace {

QString new_name() {
    return QStringLiteral("quelvo_centre_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

ServerConnection::ServerConnection(const CentreSettings& settings) : name_(new_name()) {
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    database_.setHostName(settings.host);
    database_.setPort(settings.port);
    database_.setDatabaseName(settings.database);
    database_.setUserName(settings.user);
    QString options = QStringLiteral("connect_timeout=%1;sslmode=%2;application_name=quelvo-pro")
                          .arg(CONNECT_TIMEOUT_S)
                          .arg(settings.sslmode);
    database_.setConnectOptions(options);
}

ServerConnection::ServerConnection(const QString& conninfo) : name_(new_name()) {
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    // The driver joins its options to libpq's connection string with ';' turned into spaces:
    // a whole connection string passes through unchanged.
    database_.setConnectOptions(conninfo +
                                QStringLiteral(" connect_timeout=%1").arg(CONNECT_TIMEOUT_S));
}

ServerConnection::~ServerConnection() {
    close();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

bool ServerConnection::open(QString* why) {
    if (!database_.isValid()) {
        if (why)
            *why = QStringLiteral("Qt SQL's PostgreSQL driver (QPSQL) is not installed");
        return false;
    }
    if (database_.open())
        return true;
    if (why)
        *why = one_line(database_.lastError().databaseText());
    return false;
}

void ServerConnection::close() {
    if (database_.isOpen())
        database_.close();
}

bool ServerConnection::is_open() const {
    return database_.isOpen();
}

QString one_line(const QString& text) {
    QString line = text.simplified();
    for (const QString& prefix :
         {QStringLiteral("Unable to connect"), QStringLiteral("QPSQL: Unable to connect")}) {
        if (line.startsWith(prefix))
            line = line.mid(prefix.size()).trimmed();
    }
    return line;
}

}  // namespace quelvo
