#pragma once

#include <QString>

#include <string>

namespace quelvo::reports {

// The WinAnsi (cp1252) byte of a code point, or 0 when the encoding has no such character.
unsigned char winansi_byte(char32_t code_point);

// Converts program text to the bytes the base-14 fonts draw in WinAnsiEncoding. Characters the
// encoding lacks are written as readable look-alikes: a letter with marks keeps its base letter
// and whichever marks WinAnsi can carry (ẹ́ -> é, ọ -> o, ṣ -> s, ń -> n), compatibility forms are
// decomposed (ﬁ -> fi), the hooked letters of Hausa fall back to their plain letters (ƙ -> k,
// ɗ -> d). Control characters are dropped; anything with no readable form becomes "?".
std::string to_winansi(const QString& text);

}  // namespace quelvo::reports
