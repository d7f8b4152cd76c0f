/*
 * Builds the centre's PostgreSQL schema in numbered steps and gives the app's role its table
 * rights. The step list drives it all: its last entry is the newest known version, and
 * migrate_server compares each entry with the number stored in schema_version and runs those above
 * it in order. The grants name tables that the first step creates, so the migration has to come
 * before grant_app_role. Functions that query the server report failure by their return value and
 * put the reason in why when it is not null.
 */
#include "centre/server_schema.h"

#include "centre/roster_schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {

// Versions must rise along the list, since server_schema_known reads the last entry and
// migrate_server walks from the front. Step 1 inserts the schema_version row with 0 because the
// migration records progress with an UPDATE, which would change nothing in an empty table.
// question_record.attempt_key has no foreign key, so the server takes question rows whose attempt
// has not arrived. The primary key of sitting, student with exam_token, is the conflict target
// that write_sitting's upsert needs.
const std::vector<ServerStep>& server_schema_steps() {
    // A step, once shipped, is never edited: a change is a new step at the end.
    static const std::vector<ServerStep> steps = {
        {1,
         {QStringLiteral("CREATE TABLE schema_version (version integer NOT NULL)"),
          QStringLiteral("INSERT INTO schema_version (version) VALUES (0)"),
          QStringLiteral("CREATE TABLE attempt ("
                         " attempt_key uuid PRIMARY KEY,"
                         " centre text NOT NULL,"
                         " pc text NOT NULL,"
                         " student text NOT NULL,"   // as filed in the statistics
                         " exam_key text NOT NULL,"  // "Leadership", "REAL EXAM", ...
                         " mode text NOT NULL,"      // practice, simulation or real
                         " subject text NOT NULL,"
                         " taken_at timestamp NOT NULL,"  // the PC's local time
                         " attempt_number integer NOT NULL,"
                         " total integer NOT NULL,"
                         " attempted integer NOT NULL,"
                         " correct integer NOT NULL,"
                         " wrong integer NOT NULL,"
                         " score_percent integer NOT NULL,"
                         " bank_fingerprint text NOT NULL,"  // of the questions drawn
                         " analytics jsonb,"                 // Simulation Exam only
                         " received_at timestamptz NOT NULL DEFAULT now())"),
          QStringLiteral("CREATE INDEX attempt_by_student ON attempt (student, taken_at)"),
          QStringLiteral("CREATE TABLE question_record ("
                         " record_key uuid PRIMARY KEY,"
                         " attempt_key uuid NOT NULL,"
                         " centre text NOT NULL,"
                         " pc text NOT NULL,"
                         " student text NOT NULL,"
                         " exam_key text NOT NULL,"
                         " mode text NOT NULL,"
                         " subject text NOT NULL,"      // the question's source subject
                         " question_id text NOT NULL,"  // hash of question and option texts
                         " answer text NOT NULL,"       // "A".."D", "" for none
                         " correct text NOT NULL,"      // "A".."D"
                         " taken_at timestamp NOT NULL,"
                         " attempt_number integer NOT NULL,"
                         " received_at timestamptz NOT NULL DEFAULT now())"),
          QStringLiteral("CREATE INDEX question_record_by_student"
                         " ON question_record (student, question_id)"),
          QStringLiteral(
              "CREATE INDEX question_record_by_question ON question_record (question_id)"),
          QStringLiteral("CREATE TABLE sitting ("
                         " student text NOT NULL,"
                         " exam_token bigint NOT NULL,"
                         " centre text NOT NULL,"
                         " pc text NOT NULL,"      // the PC that holds the sitting now
                         " holder uuid NOT NULL,"  // the running app that holds it
                         " exam_key text NOT NULL,"
                         " mode text NOT NULL,"
                         " state jsonb NOT NULL,"    // the whole sitting when it was taken
                         " answers jsonb NOT NULL,"  // its answers now: "A".."D" or ""
                         " current_index integer NOT NULL,"
                         " time_left integer NOT NULL,"                   // seconds
                         " written_at timestamp NOT NULL,"                // that PC's local time
                         " taken_at timestamptz NOT NULL DEFAULT now(),"  // by this holder
                         " updated_at timestamptz NOT NULL DEFAULT now(),"
                         " finished boolean NOT NULL DEFAULT false,"  // submitted or given up
                         " PRIMARY KEY (student, exam_token))"),
          QStringLiteral("CREATE INDEX sitting_open ON sitting (student) WHERE NOT finished"),
          QStringLiteral("CREATE TABLE student_setting ("
                         " student text NOT NULL,"
                         " name text NOT NULL,"
                         " value text NOT NULL,"
                         " pc text NOT NULL,"
                         " updated_at timestamptz NOT NULL DEFAULT now(),"
                         " PRIMARY KEY (student, name))")}},
        // 2: the centre's roster, and the functions that check students' PINs.
        {2, roster_schema_statements()},
        // 3: the PIN state says 'none' while the centre has no roster at all.
        {3, roster_presence_statements()},
    };
    return steps;
}

int server_schema_known() {
    return server_schema_steps().back().version;
}

std::optional<int> server_schema_version(QSqlDatabase& server, QString* why) {
    QSqlQuery exists(server);
    // to_regclass gives null for a missing table where a SELECT from it would raise an error, so a
    // new database counts as version 0 and not as a failure.
    if (!exists.exec(QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL")) ||
        !exists.next()) {
        if (why)
            *why = exists.lastError().text();
        return std::nullopt;
    }
    if (!exists.value(0).toBool())
        return 0;
    QSqlQuery query(server);
    if (!query.exec(QStringLiteral("SELECT max(version) FROM schema_version")) || !query.next()) {
        if (why)
            *why = query.lastError().text();
        return std::nullopt;
    }
    return query.value(0).toInt();
}

bool migrate_server(QSqlDatabase& server, QString* why) {
    for (const ServerStep& step : server_schema_steps()) {
        // The version is read again before each step, so it reflects what the previous one
        // committed. A server at 1 skips step 1, runs step 2 and is then at 2, so step 3 runs; a
        // server at 5 skips all three and the result is true.
        const std::optional<int> at = server_schema_version(server, why);
        if (!at)
            return false;
        if (*at >= step.version)
            continue;
        // PostgreSQL can roll back CREATE TABLE too, so a step's tables and its version number
        // arrive together or not at all, and a run after a failed step starts at that step again.
        if (!server.transaction()) {
            if (why)
                *why = server.lastError().text();
            return false;
        }
        bool ok = true;
        QSqlQuery query(server);
        for (const QString& statement : step.statements) {
            // After an error PostgreSQL refuses further statements until the rollback, so the loop
            // stops at once; query then still holds the error reported below.
            if (!query.exec(statement)) {
                ok = false;
                break;
            }
        }
        if (ok) {
            ok = query.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
            query.addBindValue(step.version);
            ok = ok && query.exec();
        }
        if (!ok) {
            if (why)
                *why = query.lastError().text();
            server.rollback();
            return false;
        }
        if (!server.commit()) {
            if (why)
                *why = server.lastError().text();
            return false;
        }
    }
    return true;
}

// One leading character plus up to 62 more makes 63, PostgreSQL's usual limit for identifiers.
// quelvo_app passes; Quelvo and 1st do not. Neither a double quote nor a dollar sign can pass,
// which the quoting in grant_app_role and the $$ body in create_login_role_statement rely on.
bool valid_role_name(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    return pattern.match(name).hasMatch();
}

// CREATE ROLE has no IF NOT EXISTS, so the DO block swallows the error for a role that is already
// there. Two sessions creating it at the same moment can instead collide on the catalogue's unique
// index, which is why unique_violation is caught as well.
QString create_login_role_statement(const QString& quoted_role) {
    return QStringLiteral(
               "DO $$ BEGIN CREATE ROLE %1 LOGIN;"
               " EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
        .arg(quoted_role);
}

bool grant_app_role(QSqlDatabase& server, const QString& role, QString* why) {
    if (!valid_role_name(role)) {
        if (why)
            *why = QStringLiteral(
                       "\"%1\" is not a role name of lower-case letters, digits "
                       "and '_'")
                       .arg(role);
        return false;
    }
    // A role name cannot be a bound parameter in DDL: it is checked above and quoted here.
    const QString quoted = QLatin1Char('"') + role + QLatin1Char('"');
    QSqlQuery query(server);
    query.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
    query.addBindValue(role);
    if (!query.exec()) {
        if (why)
            *why = query.lastError().text();
        return false;
    }
    QStringList statements;
    // The lookup's result has to be used here, because query is executed again for the statements
    // below.
    if (!query.next())
        statements << create_login_role_statement(quoted);
    // REVOKE goes first to clear table rights left from earlier runs; after the GRANTs it would
    // remove those too. attempt and question_record get no UPDATE, so the app can add rows but not
    // change them, while sitting needs it for write_sitting.
    statements
        << QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(quoted)
        << QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(quoted)
        << QStringLiteral("GRANT SELECT ON schema_version TO %1").arg(quoted)
        << QStringLiteral("GRANT SELECT, INSERT ON attempt, question_record TO %1").arg(quoted)
        << QStringLiteral("GRANT SELECT, INSERT, UPDATE ON sitting, student_setting TO %1")
               .arg(quoted);
    // Double quotes inside the database name are doubled, so my"db becomes "my""db". Passing both
    // values in one arg() call fills them in a single pass, so a %2 inside the database name stays
    // as it is.
    QSqlQuery database(server);
    if (database.exec(QStringLiteral("SELECT current_database()")) && database.next())
        statements << QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO %2")
                          .arg(database.value(0).toString().replace(QLatin1Char('"'),
                                                                    QStringLiteral("\"\"")),
                               quoted);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            if (why)
                *why = query.lastError().text();
            return false;
        }
    }
    return true;
}

}  // namespace quelvo
