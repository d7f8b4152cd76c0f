/*
 * Talks to the server's PIN functions and writes its roster. A check takes two steps: fetch the
 * name's salt and round count, then compute the digest here and send it for the server to judge.
 * Names are simplified before a PIN call, as parse_roster_csv() does with the names it reads, so
 * stray spaces make no difference. Refusals that are not SQL errors get a message of their own,
 * because lastError() would have nothing to say.
 */
#include "trainer/pin_login.h"

#include "trainer/pin_digest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quelvo {
namespace {

bool fail(const QSqlQuery& query, QString* why) {
    if (why)
        *why = query.lastError().text();
    return false;
}

}  // namespace

// The function's text is mapped to PinState. A state not listed here leaves the default, unknown,
// which is how a name missing from the roster shows. A reply without a row is handled like a
// failed query.
std::optional<PinStatus> pin_status(QSqlDatabase& server, const QString& name, QString* why) {
    QSqlQuery query(server);
    query.prepare(QStringLiteral("SELECT state, locked_seconds FROM quelvo_pin_state(?)"));
    query.addBindValue(name.simplified());
    if (!query.exec() || !query.next()) {
        fail(query, why);
        return std::nullopt;
    }
    const QString state = query.value(0).toString();
    PinStatus status;
    status.locked_seconds = query.value(1).toInt();
    if (state == QLatin1String("none"))
        status.state = PinState::no_roster;
    else if (state == QLatin1String("new"))
        status.state = PinState::new_pin;
    else if (state == QLatin1String("set"))
        status.state = PinState::set;
    else if (state == QLatin1String("locked"))
        status.state = PinState::locked;
    return status;
}

bool set_first_pin(QSqlDatabase& server, const QString& name, const QString& pin, QString* why) {
    // The form is checked here because the server receives only the digest, which has the same
    // length whatever the PIN.
    if (!valid_pin(pin)) {
        if (why)
            *why = QStringLiteral("a PIN is 4 to 8 digits");
        return false;
    }
    // A new salt for each PIN makes two students with the same PIN get different digests.
    const QByteArray salt = new_pin_salt();
    QSqlQuery query(server);
    query.prepare(QStringLiteral("SELECT quelvo_set_first_pin(?, ?, ?, ?)"));
    query.addBindValue(name.simplified());
    query.addBindValue(salt);
    // The round count is sent along with the salt, and check_pin() uses the count the server
    // returns. A later change of PIN_ROUNDS thus need not spoil PINs already set. The four values
    // are bound by position, so their order must follow the call's arguments.
    query.addBindValue(PIN_ROUNDS);
    query.addBindValue(pin_digest(pin, salt));
    if (!query.exec() || !query.next())
        return fail(query, why);
    if (!query.value(0).toBool()) {
        if (why)
            *why = QStringLiteral("the name has a PIN already or is not on the roster");
        return false;
    }
    return true;
}

// The salt query only supplies the input for the digest; its state column is not used. The
// verdict, the tries left and the lock come from the second query, which is sent even for a
// malformed PIN.
std::optional<PinCheck> check_pin(QSqlDatabase& server, const QString& name, const QString& pin,
                                  QString* why) {
    QSqlQuery salt_query(server);
    salt_query.prepare(QStringLiteral("SELECT state, salt, rounds FROM quelvo_pin_state(?)"));
    salt_query.addBindValue(name.simplified());
    if (!salt_query.exec() || !salt_query.next()) {
        fail(salt_query, why);
        return std::nullopt;
    }
    // A name without a PIN has no salt: an arbitrary digest counts as a wrong PIN.
    QByteArray salt = salt_query.value(1).toByteArray();
    // A NULL count reads as 0 and is raised to 1.
    const int rounds = std::max(salt_query.value(2).toInt(), 1);
    const QByteArray digest = valid_pin(pin) && !salt.isEmpty() ? pin_digest(pin, salt, rounds)
                                                                : QByteArray(PIN_DIGEST_BYTES, 0);
    QSqlQuery query(server);
    query.prepare(
        QStringLiteral("SELECT result, tries_left, locked_seconds FROM quelvo_check_pin(?, ?)"));
    query.addBindValue(name.simplified());
    query.addBindValue(digest);
    if (!query.exec() || !query.next()) {
        fail(query, why);
        return std::nullopt;
    }
    PinCheck check;
    const QString result = query.value(0).toString();
    // Only the exact text "ok" passes. Any result other than "ok" or "locked" counts as wrong, so
    // an unexpected reply does not let a student in.
    check.verdict = result == QLatin1String("ok")       ? PinVerdict::ok
                    : result == QLatin1String("locked") ? PinVerdict::locked
                                                        : PinVerdict::wrong;
    check.tries_left = query.value(1).toInt();
    check.locked_seconds = query.value(2).toInt();
    return check;
}

bool reset_pin(QSqlDatabase& server, const QString& name, QString* why) {
    QSqlQuery query(server);
    query.prepare(QStringLiteral("SELECT quelvo_reset_pin(?)"));
    query.addBindValue(name.simplified());
    if (!query.exec() || !query.next())
        return fail(query, why);
    // The query worked but the function returned false, so the reason is worded here.
    if (!query.value(0).toBool()) {
        if (why)
            *why = QStringLiteral("\"%1\" is not on the roster").arg(name.simplified());
        return false;
    }
    return true;
}

// A failed entry rolls back those before it, so the roster is either fully updated or left as it
// was. Students already on the roster but missing from `entries` stay, since nothing is deleted.
std::optional<int> import_roster(QSqlDatabase& server, const std::vector<RosterEntry>& entries,
                                 QString* why) {
    if (!server.transaction()) {
        if (why)
            *why = server.lastError().text();
        return std::nullopt;
    }
    QSqlQuery query(server);
    // Prepared once and run once per entry; after each exec() the positional binding starts again
    // at the first placeholder. On a known staff number, EXCLUDED.name is the name from the row
    // being inserted.
    query.prepare(
        QStringLiteral("INSERT INTO roster (staff_number, name) VALUES (?, ?)"
                       " ON CONFLICT (staff_number) DO UPDATE SET name = EXCLUDED.name"));
    for (const RosterEntry& entry : entries) {
        query.addBindValue(entry.staff_number);
        query.addBindValue(entry.name);
        if (!query.exec()) {
            fail(query, why);
            server.rollback();
            return std::nullopt;
        }
    }
    // The commit can fail even when every insert worked, so success is reported only after it.
    if (!server.commit()) {
        if (why)
            *why = server.lastError().text();
        return std::nullopt;
    }
    // Counts the entries given, new and renamed alike, not the number of added students.
    return static_cast<int>(entries.size());
}

}  // namespace quelvo
