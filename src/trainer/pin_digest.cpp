/*
 * Checks the form of a PIN and derives its salted digest. pin_digest() runs pbkdf2_sha256(), which
 * calls one Hmac object once per round and block, so the keyed pads and hash objects are set up a
 * single time. The same PIN, salt and round count give the same digest, so all three must match
 * when a PIN is checked.
 */
#include "trainer/pin_digest.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace quelvo {

bool valid_pin(const QString& pin) {
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    // Comparing with '0' and '9' rather than using QChar::isDigit() keeps out the digits of other
    // scripts.
    return std::all_of(pin.begin(), pin.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

namespace {

// HMAC-SHA256 (RFC 2104) with the key's two padded blocks made once.
class Hmac {
  public:
    explicit Hmac(QByteArray key) {
        // A key longer than the block is replaced by its hash, and then every key is filled up
        // with zero bytes to 64.
        if (key.size() > BLOCK)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(BLOCK, '\0');
        _inner_pad = _outer_pad = key;
        for (int i = 0; i < BLOCK; ++i) {
            _inner_pad[i] = char(_inner_pad[i] ^ 0x36);
            _outer_pad[i] = char(_outer_pad[i] ^ 0x5c);
        }
    }
    // The code of `a` followed by `b`, into `out` (32 bytes).
    void sign(QByteArrayView a, QByteArrayView b, char* out) {
        _inner.reset();
        _inner.addData(_inner_pad);
        _inner.addData(a);
        _inner.addData(b);
        _outer.reset();
        _outer.addData(_outer_pad);
        _outer.addData(_inner.resultView());
        const QByteArrayView code = _outer.resultView();
        // The result is written only after both inputs have been hashed, so `out` may be the same
        // buffer as `a`. The rounds in pbkdf2_sha256() rely on this.
        std::copy(code.begin(), code.end(), out);
    }

  private:
    static constexpr int BLOCK = 64;
    QByteArray _inner_pad, _outer_pad;
    QCryptographicHash _inner{QCryptographicHash::Sha256}, _outer{QCryptographicHash::Sha256};
};

}  // namespace

QByteArray pbkdf2_sha256(const QByteArray& secret, const QByteArray& salt, int rounds, int length) {
    constexpr int SIZE = 32;
    Hmac hmac(secret);
    QByteArray out;
    // Each pass adds 32 bytes, numbered from 1 with the high byte first. A length of 40 takes two
    // passes, and the 64 bytes are then cut to 40.
    for (quint32 block = 1; out.size() < length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        char u[SIZE], t[SIZE];
        hmac.sign(salt, QByteArrayView(index, 4), u);
        std::copy(u, u + SIZE, t);
        // The call above was the first round, so the loop starts at 1. Each round signs the
        // previous result and folds it into `t` by XOR.
        for (int i = 1; i < rounds; ++i) {
            hmac.sign(QByteArrayView(u, SIZE), {}, u);
            for (int j = 0; j < SIZE; ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out.append(t, SIZE);
    }
    out.truncate(length);
    return out;
}

QByteArray pin_digest(const QString& pin, const QByteArray& salt, int rounds) {
    return pbkdf2_sha256(pin.toUtf8(), salt, rounds, PIN_DIGEST_BYTES);
}

QByteArray new_pin_salt() {
    QByteArray salt(PIN_SALT_BYTES, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return salt;
}

}  // namespace quelvo
