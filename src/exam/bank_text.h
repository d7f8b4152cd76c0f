#pragma once

// How the screens cut and break bank texts and typed names (widget-free).

#include <QString>

namespace quelvo {

// How much of a bank text (a question, an option) a screen shows: real questions are a few
// hundred characters, and a text of 100,000 would take the toolkit seconds to lay out.
constexpr qsizetype MAX_SHOWN_TEXT = 2000;

// The text, or its first MAX_SHOWN_TEXT characters cut at a whole character and ended with
// "…" when it is longer.
QString shown_bank_text(const QString& text);

// How much of a typed name a wrapped label shows: every real name fits whole (a few hundred
// characters wrap onto a few lines), and a pasted name of thousands of emoji would take the
// toolkit seconds to shape and lay out.
constexpr qsizetype MAX_SHOWN_NAME = 400;

// The text cut to at most `max` UTF-16 units at a whole character (a letter with its accents,
// an emoji with its skin tone) and ended with "…", or the text itself when it fits.
QString cut_at_character(const QString& text, qsizetype max);

// The text with a zero-width break chance after every `run` characters of an unbroken run
// (a name typed without spaces), so that a word-wrapped label or message box can wrap it
// instead of growing as wide as the run. Texts without such runs come back unchanged.
QString with_break_chances(const QString& text, int run = 24);

}  // namespace quelvo
