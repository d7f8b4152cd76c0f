// quelvo-centre: the centre administrator's tool.
//   quelvo-centre init "CONNINFO" [--app-role NAME] [--trainer-role NAME]
// brings the centre server's schema up to date and gives the app's role (default quelvo_app)
// the rights it needs. CONNINFO is a libpq connection string of a role with owner rights; its
// password comes from libpq's password file, and nothing of it is printed.

#include "centre/roster_schema.h"
#include "centre/server_connection.h"
#include "centre/server_schema.h"
#include "trainer_commands.h"
#include "trainer_window.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Returns the exit status for a wrong call, so that callers can print the help and leave in one
// statement.
int usage() {
    std::fputs(
        "usage: quelvo-centre init \"CONNINFO\" [--app-role NAME] [--trainer-role NAME]\n"
        "       quelvo-centre report|items|roster|reset-pin ... (see the README)\n",
        stderr);
    return 2;
}

// Flushing after each line makes it appear at once, also when the output goes to a pipe or a file,
// where it would otherwise wait in the buffer.
void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Returns 2 for a bad app role name, found before any connection is made, 1 when a step on the
// server fails, and 0 when all is done. The steps build on each other, and the first failure ends
// the run with its own message.
int init(const QString& conninfo, const QString& role, const QString& trainer_role) {
    using namespace quelvo;
    if (!valid_role_name(role)) {
        say(QStringLiteral("[ERROR] \"%1\" is not a role name of lower-case letters, digits and "
                           "'_'")
                .arg(role));
        return 2;
    }
    ServerConnection server(conninfo);
    QString why;
    if (!server.open(&why)) {
        say(QStringLiteral("[ERROR] The server cannot be reached: %1").arg(why));
        return 1;
    }
    // The step is read before the migration because it is needed twice: for the guard below and
    // for the closing message, which tells old from new.
    const std::optional<int> before = server_schema_version(server.database(), &why);
    if (!before) {
        say(QStringLiteral("[ERROR] The server's schema cannot be read: %1").arg(one_line(why)));
        return 1;
    }
    // An older tool must not work on a newer schema it does not know. With step 7 on the server
    // and 5 known here, it stops before anything is changed.
    if (*before > server_schema_known()) {
        say(QStringLiteral("[ERROR] The server has schema step %1, newer than this quelvo-centre "
                           "knows (%2): it is left as it is")
                .arg(*before)
                .arg(server_schema_known()));
        return 1;
    }
    if (!migrate_server(server.database(), &why)) {
        say(QStringLiteral("[ERROR] The schema could not be brought up to date: %1")
                .arg(one_line(why)));
        return 1;
    }
    // The rights are given on every run, also when the schema was already up to date, so a later
    // run with another role name can add that role.
    if (!grant_app_role(server.database(), role, &why)) {
        say(QStringLiteral("[ERROR] The role %1 could not be given its rights: %2")
                .arg(role, one_line(why)));
        return 1;
    }
    if (!grant_roster_rights(server.database(), role, trainer_role, &why)) {
        say(QStringLiteral("[ERROR] The role %1 could not be given its rights: %2")
                .arg(trainer_role, one_line(why)));
        return 1;
    }
    if (*before == server_schema_known())
        say(QStringLiteral("[INFO] The schema is up to date (step %1)").arg(*before));
    else
        say(QStringLiteral("[INFO] The schema is brought from step %1 to step %2")
                .arg(*before)
                .arg(server_schema_known()));
    // The role stands twice in the text, and one arg() fills both places.
    say(QStringLiteral("[INFO] Role %1 may read and add records; set its password with "
                       "ALTER ROLE %1 PASSWORD in psql")
            .arg(role));
    say(QStringLiteral("[INFO] Role %1 may read the whole centre and keep its roster; set its "
                       "password with ALTER ROLE %1 PASSWORD in psql")
            .arg(trainer_role));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments the window opens. This comes before the QCoreApplication below, as a Qt
    // process may hold only one application object at a time.
    if (argc == 1)
        return quelvo::run_trainer_window(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Trainer commands are handed over with all their arguments and parsed there; what follows
    // deals with init only.
    if (!args.isEmpty() && quelvo::centre_tool::is_trainer_command(args[0]))
        return quelvo::centre_tool::run_trainer_command(args);
    if (args.size() < 2 || args[0] != QLatin1String("init"))
        return usage();
    QString role = QStringLiteral("quelvo_app");
    QString trainer_role = QStringLiteral("quelvo_trainer");
    // Options come in pairs after the connection string. With "init C --app-role x" the loop reads
    // the pair at 2 and 3 and ends at 4; without the x, index 3 is out of range and the usage is
    // shown. When an option is repeated, the last value counts.
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        if (args[i] == QLatin1String("--app-role"))
            role = args[i + 1];
        else if (args[i] == QLatin1String("--trainer-role"))
            trainer_role = args[i + 1];
        else
            return usage();
    }
    return init(args[1], role, trainer_role);
}
