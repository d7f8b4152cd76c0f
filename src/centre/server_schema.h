#pragma once

// The centre server's schema: numbered steps like the progress database's, applied by the
// administrator's `quelvo-centre init`. Table schema_version holds the number of the last step
// applied. The app's own role may read and add rows (and update the ones it keeps up to date),
// and nothing more.
//
// Tables (names are stable; other tools of the centre read them):
//   schema_version   one row: the number of the last step applied
//   attempt          one row per submitted attempt (attempt_key: a UUID)
//   question_record  one row per question of an attempt (record_key: a UUID)
//   sitting          the exam in progress of each student, with the PC that holds it
//   student_setting  a student's own settings (the exam date, ...)

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quelvo {

struct ServerStep {
    int version = 0;
    QStringList statements;
};

// Every step, oldest first.
const std::vector<ServerStep>& server_schema_steps();
// The newest step this app knows.
int server_schema_known();

// The step the server is at: 0 for a database without our tables; nothing (with the reason)
// when it cannot be read.
std::optional<int> server_schema_version(QSqlDatabase& server, QString* why);

// Brings the schema up to date, each step in its own transaction. A server at a newer step
// than this app knows is left as it is. False, with the reason, on failure.
bool migrate_server(QSqlDatabase& server, QString* why);

// Whether `name` may be used as a role name: lower-case letters, digits and '_', at most 63.
bool valid_role_name(const QString& name);

// The statement that makes the login role `quoted_role` (a checked name, in double quotes). A
// role made meanwhile by another session (two set-ups at once) counts as made.
QString create_login_role_statement(const QString& quoted_role);

// Makes the app's role (a login role without a password: the administrator sets one with
// ALTER ROLE ... PASSWORD) when it is missing and gives it exactly the rights the app needs.
bool grant_app_role(QSqlDatabase& server, const QString& role, QString* why);

}  // namespace quelvo
