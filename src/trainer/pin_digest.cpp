#include "trainer/pin_digest.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>

namespace quelvo {

bool valid_pin(const QString& pin) {
    if (pin.size() < 4 || pin.size() > 8)
        return false;
    return std::all_of(pin.begin(), pin.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QByteArray pbkdf2_sha256(const QByteArray& secret, const QByteArray& salt, int rounds, int length) {
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, secret);
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        hmac.reset();
        hmac.addData(salt);
        hmac.addData(index, 4);
        QByteArray u = hmac.result();
        QByteArray t = u;
        for (int i = 1; i < rounds; ++i) {
            hmac.reset();
            hmac.addData(u);
            u = hmac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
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
