#pragma once

// Turns one raw question object of a bank file, in any accepted shape, into a QuestionItem.

#include "bank/question_item.h"
#include "bank/text_block.h"

#include <simdjson.h>

#include <array>
#include <optional>

namespace quelvo {

// What normalization had to assume; the bank checker reports it to the bank's authors.
struct NormalizeNotes {
    bool correct_fell_back = false;  // no rule recognized the correct answer: "A" was taken
};

QuestionItem normalize_question_item(simdjson::dom::object raw, NormalizeNotes* notes = nullptr);

// A normalized record whose texts were written into a TextBlockWriter: the question text,
// the options A to D and the explanation (empty spans for empty texts), and the index 0..3 of
// the correct letter.
struct WrittenQuestion {
    std::array<TextSpan, 6> texts;
    int correct = 0;
};

// The texts that make a record what it is: the question and the options. Two records that
// differ only in their explanation are the same question.
inline constexpr std::size_t IDENTITY_TEXTS = 5;
inline constexpr std::size_t EXPLANATION_TEXT = 5;

// The same rules as normalize_question_item(), with the texts written into `out` one after
// the other, each followed by a zero; nothing else of what was written for the object stays.
WrittenQuestion write_question_item(simdjson::dom::object raw, TextBlockWriter& out,
                                    NormalizeNotes* notes = nullptr);

// The four option texts A to D from the raw value of "options" (an object or a list).
std::array<QString, 4> _normalize_options_dict(simdjson::dom::element raw);

// The letter of a text value that, trimmed and upper-cased, is "A", "B", "C" or "D".
std::optional<QString> _extract_letter_from_answer_field(simdjson::dom::element raw);

// The letter of the first option whose trimmed, lower-cased text equals the answer's.
std::optional<QString> _map_text_to_letter(const std::array<QString, 4>& options,
                                           const QString& answer);

// The shared letter texts "A".."D" (index 0..3).
const QString& letter_text(int index);

}  // namespace quelvo
