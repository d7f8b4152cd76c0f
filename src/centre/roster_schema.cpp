/*
 * Builds the SQL for a staff roster with PINs on the PostgreSQL server and gives two roles their
 * rights to it. The PIN columns are reached through functions that run with their owner's rights:
 * the app role may call three of them, while the trainer role edits names directly and clears PINs
 * through quelvo_reset_pin. The caller runs the statement lists in order, table and functions
 * first, and grant_roster_rights after them, since a grant needs its object to exist. A PIN goes
 * from unset to set and back to unset by a reset; wrong tries lock it for a time.
 */
#include "centre/roster_schema.h"

#include "centre/server_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {

namespace {

// The staff who may sign in with a PIN.
QStringList roster_tables() {
    // The functions find a person by lower(name), so the unique index is what keeps that to one
    // row: "Abc" and "ABC" cannot both be added. It also serves those lookups. A new row has no
    // digest, which the functions treat as a PIN still to be chosen.
    return {
        QStringLiteral("CREATE TABLE roster ("
                       " staff_number text PRIMARY KEY,"
                       " name text NOT NULL,"
                       " pin_digest bytea,"  // PBKDF2-HMAC-SHA256 of the PIN; NULL: none yet
                       " pin_salt bytea,"
                       " pin_rounds integer,"
                       " wrong_pins integer NOT NULL DEFAULT 0,"  // in a row
                       " locked_until timestamptz,"
                       " pin_set_at timestamptz,"
                       " added_at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE UNIQUE INDEX roster_by_name ON roster (lower(name))"),
    };
}

// Functions that run with the owner's rights name their schema and keep others out of
// their search path.
QStringList pin_functions() {
    // The caller gets salt and rounds from quelvo_pin_state, derives the digest and passes it to
    // quelvo_check_pin. Wrong digests one to four leave 4, 3, 2 and 1 tries; at the fifth,
    // wrong_pins is 4, 4 + 1 reaches 5, and the row is locked for 300 seconds with its counter
    // back at 0. During the lock even the right PIN gives 'locked'. FOR UPDATE makes tries from
    // several PCs count one after another. quelvo_set_first_pin changes only a row without a
    // digest, so a second caller gets false.
    return {
        QStringLiteral(
            "CREATE FUNCTION quelvo_pin_state(p_name text,"
            " OUT state text, OUT salt bytea, OUT rounds integer, OUT locked_seconds integer)"
            " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
            " DECLARE r public.roster;"
            " BEGIN"
            "  SELECT * INTO r FROM public.roster WHERE lower(name) = lower(p_name);"
            "  locked_seconds := 0;"
            "  IF NOT FOUND THEN state := 'unknown'; RETURN; END IF;"
            "  IF r.locked_until > now() THEN"
            "   state := 'locked';"
            "   locked_seconds := ceil(extract(epoch FROM r.locked_until - now()))::integer;"
            "   RETURN;"
            "  END IF;"
            "  IF r.pin_digest IS NULL THEN state := 'new'; RETURN; END IF;"
            "  state := 'set'; salt := r.pin_salt; rounds := r.pin_rounds;"
            " END $$"),
        QStringLiteral(
            "CREATE FUNCTION quelvo_set_first_pin(p_name text, p_salt bytea, p_rounds integer,"
            " p_digest bytea) RETURNS boolean"
            " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
            " BEGIN"
            "  IF p_rounds < 200000 OR length(p_salt) < 16 OR length(p_digest) <> 32 THEN"
            "   RAISE EXCEPTION 'a PIN digest needs 200000 rounds, a 16-byte salt, 32 bytes';"
            "  END IF;"
            "  UPDATE public.roster SET pin_digest = p_digest, pin_salt = p_salt,"
            "   pin_rounds = p_rounds, wrong_pins = 0, locked_until = NULL, pin_set_at = now()"
            "   WHERE lower(name) = lower(p_name) AND pin_digest IS NULL;"
            "  RETURN FOUND;"
            " END $$"),
        QStringLiteral(
            "CREATE FUNCTION quelvo_check_pin(p_name text, p_digest bytea,"
            " OUT result text, OUT tries_left integer, OUT locked_seconds integer)"
            " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
            " DECLARE r public.roster;"
            " BEGIN"
            "  tries_left := 0; locked_seconds := 0;"
            "  SELECT * INTO r FROM public.roster WHERE lower(name) = lower(p_name) FOR UPDATE;"
            "  IF NOT FOUND OR r.pin_digest IS NULL THEN result := 'wrong'; RETURN; END IF;"
            "  IF r.locked_until > now() THEN"
            "   result := 'locked';"
            "   locked_seconds := ceil(extract(epoch FROM r.locked_until - now()))::integer;"
            "   RETURN;"
            "  END IF;"
            "  IF r.pin_digest = p_digest THEN"
            "   UPDATE public.roster SET wrong_pins = 0, locked_until = NULL"
            "    WHERE staff_number = r.staff_number;"
            "   result := 'ok'; RETURN;"
            "  END IF;"
            "  IF r.wrong_pins + 1 >= 5 THEN"
            "   UPDATE public.roster SET wrong_pins = 0,"
            "    locked_until = now() + interval '300 seconds'"
            "    WHERE staff_number = r.staff_number;"
            "   result := 'locked'; locked_seconds := 300; RETURN;"
            "  END IF;"
            "  UPDATE public.roster SET wrong_pins = r.wrong_pins + 1"
            "   WHERE staff_number = r.staff_number;"
            "  result := 'wrong'; tries_left := 5 - (r.wrong_pins + 1);"
            " END $$"),
        QStringLiteral(
            "CREATE FUNCTION quelvo_reset_pin(p_name text) RETURNS boolean"
            " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
            " BEGIN"
            "  UPDATE public.roster SET pin_digest = NULL, pin_salt = NULL, pin_rounds = NULL,"
            "   wrong_pins = 0, locked_until = NULL, pin_set_at = NULL"
            "   WHERE lower(name) = lower(p_name);"
            "  RETURN FOUND;"
            " END $$"),
        QStringLiteral("REVOKE ALL ON FUNCTION quelvo_pin_state(text), quelvo_set_first_pin(text,"
                       " bytea, integer, bytea), quelvo_check_pin(text, bytea),"
                       " quelvo_reset_pin(text) FROM PUBLIC"),
    };
}

}  // namespace

// The order matters: the index and the functions name the table, and the final REVOKE names the
// functions. PostgreSQL lets every role execute a new function by default, so without that REVOKE
// the grants to single roles would restrict nothing.
QStringList roster_schema_statements() {
    return roster_tables() + pin_functions();
}

// Makes an empty roster tell itself apart from a missing name: with no rows the state is 'none',
// with rows but no match it is 'unknown'. The parameters must stay as in the first definition,
// because PostgreSQL refuses to replace a function whose OUT columns differ. The seconds are
// rounded up, so 12.3 left gives 13 and a locked row does not report 0.
QStringList roster_presence_statements() {
    // Replaced in place: the function keeps its owner and the rights granted on it.
    return {QStringLiteral(
        "CREATE OR REPLACE FUNCTION quelvo_pin_state(p_name text,"
        " OUT state text, OUT salt bytea, OUT rounds integer, OUT locked_seconds integer)"
        " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$"
        " DECLARE r public.roster;"
        " BEGIN"
        "  SELECT * INTO r FROM public.roster WHERE lower(name) = lower(p_name);"
        "  locked_seconds := 0;"
        "  IF NOT FOUND THEN"
        "   state := CASE WHEN EXISTS (SELECT 1 FROM public.roster) THEN 'unknown'"
        "            ELSE 'none' END;"
        "   RETURN;"
        "  END IF;"
        "  IF r.locked_until > now() THEN"
        "   state := 'locked';"
        "   locked_seconds := ceil(extract(epoch FROM r.locked_until - now()))::integer;"
        "   RETURN;"
        "  END IF;"
        "  IF r.pin_digest IS NULL THEN state := 'new'; RETURN; END IF;"
        "  state := 'set'; salt := r.pin_salt; rounds := r.pin_rounds;"
        " END $$")};
}

namespace {

// Adds the quotes but does not double any inside, so a role must have passed valid_role_name
// first.
QString quoted(const QString& role) {
    return QLatin1Char('"') + role + QLatin1Char('"');
}

// Stops at the first failure and opens no transaction of its own: what ran before stays in effect
// unless the caller holds one and rolls it back.
bool run_all(QSqlDatabase& server, const QStringList& statements, QString* why) {
    QSqlQuery query(server);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            if (why)
                *why = query.lastError().text();
            return false;
        }
    }
    return true;
}

}  // namespace

// Can be run again on a server already set up. Only the trainer role is created when absent; the
// app role must exist, or the first grant fails.
bool grant_roster_rights(QSqlDatabase& server, const QString& app_role, const QString& trainer_role,
                         QString* why) {
    // Both names are checked before anything runs, because a role name in GRANT is an identifier
    // and cannot be bound as a value; it is pasted into the text.
    for (const QString& role : {app_role, trainer_role}) {
        if (!valid_role_name(role)) {
            if (why)
                *why = QStringLiteral(
                           "\"%1\" is not a role name of lower-case letters, digits "
                           "and '_'")
                           .arg(role);
            return false;
        }
    }
    QSqlQuery exists(server);
    // Here the name is compared as plain data, so it is bound and goes in without quotes.
    exists.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
    exists.addBindValue(trainer_role);
    if (!exists.exec()) {
        if (why)
            *why = exists.lastError().text();
        return false;
    }
    const QString app = quoted(app_role), trainer = quoted(trainer_role);
    QStringList statements;
    // Creating a role that exists is an error in PostgreSQL, so a repeated run leaves this
    // statement out and only renews the rights.
    if (!exists.next())
        statements << create_login_role_statement(trainer);
    // The REVOKE on the trainer's tables must come before its grants, or it would take them away
    // again; this way a repeated run also drops table rights no longer listed. On roster the
    // rights are per column, so the trainer's queries must name their columns: SELECT * is
    // refused. A row the trainer inserts has no PIN, and the trainer can clear one but not write
    // one.
    statements << QStringLiteral(
                      "GRANT EXECUTE ON FUNCTION quelvo_pin_state(text),"
                      " quelvo_set_first_pin(text, bytea, integer, bytea),"
                      " quelvo_check_pin(text, bytea) TO %1")
                      .arg(app)
               << QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1").arg(trainer)
               << QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(trainer)
               << QStringLiteral(
                      "GRANT SELECT ON schema_version, attempt, question_record, sitting,"
                      " student_setting TO %1")
                      .arg(trainer)
               // Everything of the roster but the PINs' digests and salts.
               << QStringLiteral(
                      "GRANT SELECT (staff_number, name, wrong_pins, locked_until,"
                      " pin_set_at, added_at), INSERT (staff_number, name),"
                      " UPDATE (name) ON roster TO %1")
                      .arg(trainer)
               << QStringLiteral(
                      "GRANT EXECUTE ON FUNCTION quelvo_pin_state(text),"
                      " quelvo_reset_pin(text) TO %1")
                      .arg(trainer);
    // GRANT CONNECT needs the database by name, so the server is asked which one this is. Quotes
    // in the name are doubled, a"b becoming "a""b", to keep it one identifier.
    QSqlQuery database(server);
    if (database.exec(QStringLiteral("SELECT current_database()")) && database.next())
        statements << QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO %2")
                          .arg(database.value(0).toString().replace(QLatin1Char('"'),
                                                                    QStringLiteral("\"\"")),
                               trainer);
    // Runs in list order, so a newly created trainer role exists before the statements that name
    // it.
    return run_all(server, statements, why);
}

}  // namespace quelvo
