#pragma once

// Students' PINs in centre mode: what a valid PIN is, and the slow salted digest the server
// keeps instead of it (PBKDF2 with HMAC-SHA256).

#include <QByteArray>
#include <QString>

namespace quelvo {

inline constexpr int PIN_ROUNDS = 200000;
inline constexpr int PIN_SALT_BYTES = 16;
inline constexpr int PIN_DIGEST_BYTES = 32;

// 4 to 8 digits 0-9.
bool valid_pin(const QString& pin);

// PBKDF2-HMAC-SHA256 (RFC 8018) of `secret`: `length` bytes after `rounds` iterations.
QByteArray pbkdf2_sha256(const QByteArray& secret, const QByteArray& salt, int rounds, int length);

// The digest of a PIN as the server keeps it.
QByteArray pin_digest(const QString& pin, const QByteArray& salt, int rounds = PIN_ROUNDS);

// A new random salt from the system's generator.
QByteArray new_pin_salt();

}  // namespace quelvo
