#pragma once

// A centre-mode student's PIN, checked against the server's roster (roster_schema.h). The PIN
// itself never leaves this PC: only its digest, with the salt the server keeps for the name.
// Every call blocks on the server and runs on the thread that owns the connection.

#include "trainer/roster_csv.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace quelvo {

// no_roster: the centre has no roster, so no name needs a PIN; unknown: not on the roster.
enum class PinState { unknown, no_roster, new_pin, set, locked };

struct PinStatus {
    PinState state = PinState::unknown;
    int locked_seconds = 0;
};

// Whether the name is on the roster and has a PIN; nothing (with the reason) on failure.
std::optional<PinStatus> pin_status(QSqlDatabase& server, const QString& name, QString* why);

// Sets the PIN of a name that has none yet; false when the name already has one, is not on the
// roster or the server fails (reason in `why`).
bool set_first_pin(QSqlDatabase& server, const QString& name, const QString& pin, QString* why);

enum class PinVerdict { ok, wrong, locked };

struct PinCheck {
    PinVerdict verdict = PinVerdict::wrong;
    int tries_left = 0;      // after a wrong PIN
    int locked_seconds = 0;  // while locked
};

// Checks a PIN; every wrong one counts towards the lock. Nothing on failure.
std::optional<PinCheck> check_pin(QSqlDatabase& server, const QString& name, const QString& pin,
                                  QString* why);

// A trainer's: the name's next login sets a new PIN. False when the name is not on the roster.
bool reset_pin(QSqlDatabase& server, const QString& name, QString* why);

// Adds the roster's students (a trainer's); a staff number already there gets the name of the
// file. All in one transaction. The count of entries written, or nothing on failure.
std::optional<int> import_roster(QSqlDatabase& server, const std::vector<RosterEntry>& entries,
                                 QString* why);

}  // namespace quelvo
