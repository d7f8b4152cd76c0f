/*
 * Gives tests a PostgreSQL cluster, either one of their own started by a script or an already
 * running fixture, and makes databases in it. The script leaves connection details in the state
 * folder, and the constructor reads the port and the owner's password line from there. Connection
 * strings carry no passwords: libpq finds them in a password file named by PGPASSFILE, so each
 * change to the known role passwords rewrites that file.
 */
#include "centre_server.h"

#include "linux_tools.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace quelvo::test {

namespace {

// A file that cannot be opened gives the same empty string as an empty one.
QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The Id128 form is 32 hexadecimal digits, so the password needs no escaping in the SQL literal or
// in the colon-separated password file.
QString random_password() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

// The cluster's script is a Linux program: a Windows build under Wine starts it as one (and
// learns whether it worked from what the script leaves in the state folder).
bool run_script(const QString& action, const QString& state_dir) {
    const QString script = QStringLiteral(QUELVO_CENTRE_SERVER_SCRIPT);
#ifdef _WIN32
    // Removed first, or a marker left by an earlier run of the same action would count as success.
    const QString done = QDir(state_dir).filePath(QStringLiteral("done-") + action);
    QFile::remove(done);
    testing::run_linux_tool(
        QStringLiteral("bash"),
        {script, action, testing::linux_tool_path(state_dir), testing::linux_tool_path(done)});
    if (!QFile::exists(done)) {
        QFile log(QDir(state_dir).filePath(QStringLiteral("script.log")));
        if (log.open(QIODevice::ReadOnly))
            qWarning("test_server.sh %s: %s", qPrintable(action), log.readAll().constData());
    }
    return QFile::exists(done);
#else
    return run_program(QStringLiteral("bash"), {script, action, state_dir}) == 0;
#endif
}

}  // namespace

// Returns the exit code, or -1 when the program does not start, crashes or outlasts the timeout.
// `output` gets both stdout and stderr, and stays untouched when the wait fails.
int run_program(const QString& program, const QStringList& args, QString* output, int timeout_ms) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

CentreServer::CentreServer(const QString& state_dir) {
    state_dir_ = state_dir.isEmpty() ? QStringLiteral(QUELVO_CENTRE_FIXTURE) : state_dir;
    own_cluster_ = !state_dir.isEmpty();
    // `own_cluster_` is already set here, so the destructor runs "stop" even after a failed start.
    if (own_cluster_ && !run_script(QStringLiteral("start"), state_dir_))
        return;
    const QString conninfo = read_text(state_dir_ + QStringLiteral("/conninfo"));
    owner_line_ = read_text(state_dir_ + QStringLiteral("/pgpass"));
    const auto at = conninfo.indexOf(QStringLiteral("port="));
    port_ = at < 0 ? 0 : conninfo.mid(at + 5).section(QLatin1Char(' '), 0, 0).toInt();
    pgpass_ = files_.filePath(QStringLiteral("pgpass"));
    write_password_file();
    // Set for the whole process, so programs started later, such as the init tool, inherit it.
    qputenv("PGPASSFILE", QFile::encodeName(pgpass_));
    ready_ = port_ > 0 && !owner_line_.isEmpty();
}

CentreServer::~CentreServer() {
    if (own_cluster_)
        run_script(QStringLiteral("stop"), state_dir_);
}

void CentreServer::write_password_file() {
    QFile file(pgpass_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // On Unix, libpq ignores a password file that group or others can access.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QByteArray text = owner_line_.toUtf8() + '\n';
    // The `*` matches any database, so one line per role is enough.
    for (const auto& [role, password] : role_passwords_)
        text += QStringLiteral("127.0.0.1:%1:*:%2:%3\n").arg(port_).arg(role, password).toUtf8();
    file.write(text);
}

QString CentreServer::owner_conninfo(const QString& database) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=quelvo_owner")
        .arg(port_)
        .arg(database);
}

// No value means that connecting or the statement failed; an empty string means success without a
// row, as for CREATE DATABASE.
std::optional<QString> CentreServer::owner_query(const QString& database,
                                                 const QString& statement) {
    ServerConnection connection(owner_conninfo(database));
    QString why;
    if (!connection.open(&why))
        return std::nullopt;
    QSqlQuery query(connection.database());
    if (!query.exec(statement))
        return std::nullopt;
    return query.next() ? query.value(0).toString() : QString();
}

bool CentreServer::make_database(const QString& database, const QString& role, QString* output) {
    if (!owner_query(QStringLiteral("postgres"),
                     QStringLiteral("CREATE DATABASE %1").arg(database)))
        return false;
    QString text;
    const int code = run_program(
        QStringLiteral(QUELVO_CENTRE_TOOL),
        {QStringLiteral("init"), owner_conninfo(database), QStringLiteral("--app-role"), role},
        &text);
    if (output)
        *output = text;
    if (code != 0)
        return false;
    // The password comes after the init tool has run, since ALTER ROLE needs an existing role, and
    // is recorded only once the server has accepted it.
    const QString password = random_password();
    if (!owner_query(database, QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(role, password)))
        return false;
    role_passwords_[role] = password;
    write_password_file();
    return true;
}

// Changes only what clients present; the role on the server keeps its password.
void CentreServer::set_password(const QString& role, const QString& password) {
    role_passwords_[role] = password;
    write_password_file();
}

CentreSettings CentreServer::settings(const QString& database, const QString& role) const {
    CentreSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port_;
    settings.database = database;
    settings.user = role;
    settings.centre_name = QStringLiteral("Test Centre");
    settings.pc_name = QStringLiteral("PC-01");
    return settings;
}

bool CentreServer::crash() {
    return own_cluster_ && run_script(QStringLiteral("crash"), state_dir_);
}

// The port is not read again, so connections continue to use the one found at construction.
bool CentreServer::start_again() {
    return own_cluster_ && run_script(QStringLiteral("restart"), state_dir_);
}

}  // namespace quelvo::test
