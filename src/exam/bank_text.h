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

// The text with a zero-width break chance after every `run` characters of an unbroken run
// (a name typed without spaces), so that a word-wrapped label or message box can wrap it
// instead of growing as wide as the run. Texts without such runs come back unchanged.
QString with_break_chances(const QString& text, int run = 24);

}  // namespace quelvo
