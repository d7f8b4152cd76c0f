/*
 * Opens a PostgreSQL connection through Qt SQL and routes what the server says unasked to a line
 * sink. Construction only registers the connection and its options; open() connects and then sets
 * a notice receiver on libpq's handle, which turns a notice into one console line. That receiver
 * holds a pointer to the object's own sink, so the object must stay in place while the connection
 * lives.
 */
#include "centre/server_connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <QVariant>

#include <libpq-fe.h>

namespace quelvo {

namespace {

// Qt registers connections by name, and adding a name twice replaces the first one, so each object
// gets a name with its own UUID.
QString new_name() {
    return QStringLiteral("quelvo_centre_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// libpq clears the result once this returns, so the fields are copied into strings here. A field
// the server did not send comes as a null pointer and ends as an empty string.
void hand_on_notice(void* sink, const PGresult* result) {
    const auto field = [result](int code) {
        return QString::fromUtf8(PQresultErrorField(result, code));
    };
    const ServerNotice notice{field(PG_DIAG_SEVERITY_NONLOCALIZED), field(PG_DIAG_SQLSTATE),
                              field(PG_DIAG_MESSAGE_PRIMARY), field(PG_DIAG_MESSAGE_DETAIL)};
    (*static_cast<const LineSink*>(sink))(notice_line(notice));
}

}  // namespace

QString notice_line(const ServerNotice& notice) {
    // A WARNING with SQLSTATE 01000 gives [WARN]; a WARNING with 57P02, or a NOTICE, gives [INFO].
    const bool warning = notice.severity == QLatin1String("WARNING") &&
                         !notice.sqlstate.startsWith(QLatin1String("57"));
    QString text = one_line(notice.message);
    if (!notice.detail.isEmpty())
        text += QLatin1Char(' ') + one_line(notice.detail);
    return (warning ? QStringLiteral("[WARN] ") : QStringLiteral("[INFO] ")) +
           QStringLiteral("The centre server says: ") + text;
}

ServerConnection::ServerConnection(const CentreSettings& settings, LineSink notices)
    : name_(new_name()), notices_(notices ? std::move(notices) : stdout_sink()) {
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

ServerConnection::ServerConnection(const QString& conninfo, LineSink notices)
    : name_(new_name()), notices_(notices ? std::move(notices) : stdout_sink()) {
    // libpq takes the last value of a repeated keyword, so the timeout appended here wins over one
    // in conninfo.
    database_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    // The driver joins its options to libpq's connection string with ';' turned into spaces:
    // a whole connection string passes through unchanged.
    database_.setConnectOptions(conninfo +
                                QStringLiteral(" connect_timeout=%1").arg(CONNECT_TIMEOUT_S));
}

ServerConnection::~ServerConnection() {
    close();
    // removeDatabase wants no handle left on the connection, so the member is emptied first;
    // queries made from database() must be gone by then too.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

bool ServerConnection::open(QString* why) {
    if (!database_.isValid()) {
        if (why)
            *why = QStringLiteral("Qt SQL's PostgreSQL driver (QPSQL) is not installed");
        return false;
    }
    if (database_.open()) {
        // A reconnect makes a new libpq connection, which needs the receiver set again.
        take_notices();
        return true;
    }
    if (why)
        *why = one_line(database_.lastError().databaseText());
    return false;
}

void ServerConnection::take_notices() {
    // The driver's handle is libpq's connection; this object outlives it (close() ends it).
    const QVariant handle = database_.driver()->handle();
    // Its type's name is that of libpq's struct (PGconn is a typedef of it).
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return;
    // The variant stores the pointer itself, so constData() points to that pointer.
    if (PGconn* connection = *static_cast<PGconn* const*>(handle.constData()))
        PQsetNoticeReceiver(connection, &hand_on_notice, &notices_);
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
