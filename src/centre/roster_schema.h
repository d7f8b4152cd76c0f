#pragma once

// The server's roster of a centre and its trainers' rights.
//
//   roster  one row per student: name, staff number, the PIN's digest and salt (never readable
//           by the app's or a trainer's role), wrong PINs in a row, and the end of a lock
//
// PINs are checked on the server, by functions that run with the owner's rights: a PC sends
// the digest of the typed PIN and learns only whether it was right, so the stored digests
// never leave the server and five wrong PINs lock the name for five minutes on every PC.
//   quelvo_pin_state(name)                 'none' (no roster at all), 'unknown', 'new', 'set'
//                                          or 'locked'; salt, rounds, seconds left of a lock
//   quelvo_set_first_pin(name, salt, rounds, digest)   only while the name has no PIN
//   quelvo_check_pin(name, digest)         'ok', 'wrong' (tries left) or 'locked' (seconds)
//   quelvo_reset_pin(name)                 a trainer's: the next login sets a new PIN

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quelvo {

inline constexpr int PIN_TRIES = 5;
inline constexpr int PIN_LOCK_SECONDS = 300;

// The statements of the server schema's roster step.
QStringList roster_schema_statements();
// The later step that lets a PC tell a centre without a roster from a name not on it.
QStringList roster_presence_statements();

// Lets the app's role check and set PINs, and makes the trainers' role (a login role without a
// password) with read rights on the whole centre and the roster's upkeep. Role names are
// checked (valid_role_name) before they reach a statement.
bool grant_roster_rights(QSqlDatabase& server, const QString& app_role, const QString& trainer_role,
                         QString* why);

}  // namespace quelvo
