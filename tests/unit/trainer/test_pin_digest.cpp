/*
 * Pins the PIN hashing to known results and checks which PINs are accepted. A change to the hash,
 * the rounds or the way a PIN is turned into bytes shows up as a different digest.
 */
#include "trainer/pin_digest.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// 64 bytes are two SHA-256 blocks, so joining the blocks is tested too.
TEST(PinDigest, MatchesPublishedVectors) {
    // RFC 7914, section 11.
    EXPECT_EQ(pbkdf2_sha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(pbkdf2_sha256("Password", "NaCl", 80000, 64).toHex(),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    // The rounds a PIN gets, as Python's hashlib.pbkdf2_hmac computes them.
    QByteArray salt;
    // Built byte by byte because the first byte is zero, which would end a plain C string.
    for (char i = 0; i < 16; ++i)
        salt += i;
    EXPECT_EQ(pin_digest(QStringLiteral("4711"), salt).toHex(),
              "9bdfba87f245d033d2d25db8f987a44eeb42dabde4c3e0326ac601c1d5e381ff");
}

TEST(PinDigest, SaltsDifferAndPinsAreFourToEightDigits) {
    const QByteArray a = new_pin_salt(), b = new_pin_salt();
    EXPECT_EQ(a.size(), PIN_SALT_BYTES);
    EXPECT_NE(a, b);
    for (const char* pin : {"0000", "12345678", "0042"})
        EXPECT_TRUE(valid_pin(QString::fromLatin1(pin))) << pin;
    // The last entry is four Arabic-Indic digits: digits to Unicode, but only 0 to 9 count here.
    for (const char* pin : {"", "123", "123456789", "12a4", " 1234", "12 34", "١٢٣٤"})
        EXPECT_FALSE(valid_pin(QString::fromUtf8(pin))) << pin;
}

}  // namespace
}  // namespace quelvo
