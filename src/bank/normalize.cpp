#include "bank/normalize.h"

#include "bank/json_text.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace quelvo {
namespace {

using json::Element;

// Index 0..3 of a text that is exactly one of A-D in either case, else -1.
int letter_index(QStringView text) {
    if (text.size() != 1)
        return -1;
    const char16_t c = text.at(0).unicode();
    if (c >= u'A' && c <= u'D')
        return c - u'A';
    if (c >= u'a' && c <= u'd')
        return c - u'a';
    return -1;
}

bool is_option_prefix_filler(QChar c) {
    return c == u'.' || c == u':' || c == u')' || c == u' ' || c == u'-';
}

char16_t ascii_lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// The code points of a text lower-cased as QString::toLower() does it, one after the other,
// without making the lower-cased text.
class LowerCasedCodePoints {
  public:
    explicit LowerCasedCodePoints(QStringView text) : text_(text) {}

    // The next code point, or false at the end.
    bool next(char32_t& out) {
        if (pending_) {
            out = pending_;
            pending_ = 0;
            return true;
        }
        if (at_ >= text_.size())
            return false;
        char32_t c = text_[at_++].unicode();
        if (c < 0x80) {
            out = ascii_lower(static_cast<char16_t>(c));
            return true;
        }
        if (QChar::isHighSurrogate(c) && at_ < text_.size() && text_[at_].isLowSurrogate())
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text_[at_++].unicode());
        if (c == 0x130) {
            // LATIN CAPITAL LETTER I WITH DOT ABOVE is the one letter whose lower case is two
            // code points; QChar::toLower() keeps it as it is.
            out = u'i';
            pending_ = 0x307;
            return true;
        }
        out = QChar::toLower(c);
        return true;
    }

  private:
    QStringView text_;
    qsizetype at_ = 0;
    char32_t pending_ = 0;
};

// Whether the two texts, trimmed and lower-cased, are equal.
bool same_text_ignoring_case(QStringView a, QStringView b) {
    a = a.trimmed();
    b = b.trimmed();
    // Identical code units lower-case alike: the comparison starts after the common start
    // (not inside a surrogate pair).
    qsizetype same = 0;
    const qsizetype shorter = std::min(a.size(), b.size());
    while (same < shorter && a[same] == b[same])
        ++same;
    if (same == a.size() && same == b.size())
        return true;
    if (same > 0 && a[same - 1].isHighSurrogate())
        --same;
    a = a.sliced(same);
    b = b.sliced(same);
    LowerCasedCodePoints x(a);
    LowerCasedCodePoints y(b);
    for (;;) {
        char32_t cx = 0;
        char32_t cy = 0;
        const bool more_x = x.next(cx);
        const bool more_y = y.next(cy);
        if (more_x != more_y || cx != cy)
            return false;
        if (!more_x)
            return true;
    }
}

// The letter index of a text written into `out` (a member name or an answer value), trimmed;
// what was written is taken back.
int written_letter_index(TextBlockWriter& out, TextSpan written, qsizetype mark) {
    const int index = letter_index(out.view(out.trimmed(written)));
    out.truncate(mark);
    return index;
}

// The options A to D from the raw value of "options" (an object or a list), written into out.
std::array<TextSpan, 4> write_options(Element raw, TextBlockWriter& out) {
    std::array<TextSpan, 4> options{};
    if (raw.is_object()) {
        for (const auto& [name, value] : json::unique_members(json::as_object(raw))) {
            const qsizetype mark = out.size();
            const int index = written_letter_index(out, out.append_utf8(name), mark);
            if (index >= 0)
                options[static_cast<size_t>(index)] =
                    out.trimmed(json::write_text_form(value, out));
        }
    } else if (raw.is_array()) {
        for (Element item : json::as_array(raw)) {
            const qsizetype mark = out.size();
            const TextSpan text = out.trimmed(json::write_text_form(item, out));
            const QStringView view = out.view(text);
            const int index = view.isEmpty() ? -1 : letter_index(view.left(1));
            if (index < 0) {
                out.truncate(mark);
                continue;
            }
            qsizetype start = 1;
            while (start < view.size() && is_option_prefix_filler(view.at(start)))
                ++start;
            options[static_cast<size_t>(index)] =
                out.trimmed({text.begin + start, text.size - start});
        }
    }
    return options;
}

// The letter index of a text value that, trimmed and upper-cased, is "A", "B", "C" or "D".
int answer_letter_index(Element raw, TextBlockWriter& out) {
    if (!raw.is_string())
        return -1;
    const qsizetype mark = out.size();
    return written_letter_index(out, json::write_text_form(raw, out), mark);
}

// The index of the first option whose trimmed, lower-cased text equals the answer's.
int answer_text_index(const TextBlockWriter& options_out, const std::array<TextSpan, 4>& options,
                      QStringView answer) {
    for (int i = 0; i < 4; ++i) {
        if (same_text_ignoring_case(options_out.view(options[static_cast<size_t>(i)]), answer))
            return i;
    }
    return -1;
}

int answer_text_index(Element raw, const std::array<TextSpan, 4>& options, TextBlockWriter& out) {
    const qsizetype mark = out.size();
    const TextSpan answer = json::write_text_form(raw, out);
    const int index = answer_text_index(out, options, out.view(answer));
    out.truncate(mark);
    return index;
}

// The members the rules read, in the order the slots are numbered.
enum Slot {
    QUESTION,
    QUESTION_CAP,
    TITLE,
    OPTIONS,
    CORRECT_OPTION,
    CORRECT_OPTION_CAP,
    CORRECT,
    CORRECT_CAP,
    ANSWER,
    CORRECT_ANSWER,
    CORRECT_ANSWER_CAP,
    EXPLANATION,
    EXPLANATION_CAP,
    RATIONALE,
    SLOT_COUNT
};

constexpr std::array<std::string_view, SLOT_COUNT> SLOT_NAMES = {
    "question",      "Question",    "title",       "options",  "correct_option",
    "CorrectOption", "correct",     "Correct",     "answer",   "correct_answer",
    "CorrectAnswer", "explanation", "Explanation", "rationale"};

struct Members {
    std::array<std::optional<Element>, SLOT_COUNT> slot;

    // One pass over the object; a repeated name keeps its later value.
    explicit Members(simdjson::dom::object raw) {
        for (auto field : raw) {
            for (int i = 0; i < SLOT_COUNT; ++i) {
                if (field.key == SLOT_NAMES[i]) {
                    slot[i] = field.value;
                    break;
                }
            }
        }
    }

    // The first present, non-empty member among the slots given.
    std::optional<Element> first_non_empty(std::initializer_list<Slot> names) const {
        for (Slot s : names) {
            if (slot[s] && !json::is_empty_value(*slot[s]))
                return slot[s];
        }
        return std::nullopt;
    }
};

}  // namespace

const QString& letter_text(int index) {
    static const std::array<QString, 4> letters = {QStringLiteral("A"), QStringLiteral("B"),
                                                   QStringLiteral("C"), QStringLiteral("D")};
    return letters[static_cast<size_t>(index)];
}

WrittenQuestion write_question_item(simdjson::dom::object raw, TextBlockWriter& out,
                                    NormalizeNotes* notes) {
    const qsizetype from = out.size();
    const Members m(raw);
    WrittenQuestion written;
    TextSpan& question = written.texts[0];

    if (auto text = m.first_non_empty({QUESTION, QUESTION_CAP, TITLE}))
        question = out.trimmed(json::write_text_form(*text, out));
    std::array<TextSpan, 4> options{};
    if (m.slot[OPTIONS])
        options = write_options(*m.slot[OPTIONS], out);

    int letter = -1;
    for (Slot s : {CORRECT_OPTION, CORRECT_OPTION_CAP, CORRECT, CORRECT_CAP}) {
        if (m.slot[s] && (letter = answer_letter_index(*m.slot[s], out)) >= 0)
            break;
    }
    if (letter < 0 && m.slot[ANSWER])
        letter = answer_letter_index(*m.slot[ANSWER], out);
    if (letter < 0) {
        if (auto text = m.first_non_empty({CORRECT_ANSWER, CORRECT_ANSWER_CAP}))
            letter = answer_text_index(*text, options, out);
    }
    if (letter < 0 && m.slot[ANSWER] && m.slot[ANSWER]->is_string())
        letter = answer_text_index(*m.slot[ANSWER], options, out);

    // The first explanation member whose text is not blank, written last.
    TextSpan explanation{};
    for (Slot s : {EXPLANATION, EXPLANATION_CAP, RATIONALE}) {
        if (!m.slot[s] || !m.slot[s]->is_string())
            continue;
        const qsizetype mark = out.size();
        explanation = out.trimmed(json::write_text_form(*m.slot[s], out));
        if (explanation.size > 0)
            break;
        out.truncate(mark);
    }

    if (notes)
        notes->correct_fell_back = letter < 0;
    written.correct = letter < 0 ? 0 : letter;
    std::copy(options.begin(), options.end(), written.texts.begin() + 1);
    written.texts[EXPLANATION_TEXT] = explanation;
    out.keep(from, written.texts.data(), static_cast<qsizetype>(written.texts.size()));
    return written;
}

QuestionItem normalize_question_item(simdjson::dom::object raw, NormalizeNotes* notes) {
    TextBlockWriter out;
    const WrittenQuestion written = write_question_item(raw, out, notes);
    qsizetype texts = 0;
    for (const TextSpan& span : written.texts)
        texts += span.size > 0;
    SharedTextBlock block(out, texts);
    QuestionItem item;
    item.question = block.text(written.texts[0]);
    for (size_t i = 0; i < 4; ++i)
        item.options[i] = block.text(written.texts[i + 1]);
    item.correct = letter_text(written.correct);
    item.explanation = block.text(written.texts[EXPLANATION_TEXT]);
    return item;
}

std::array<QString, 4> _normalize_options_dict(Element raw) {
    TextBlockWriter out;
    const std::array<TextSpan, 4> spans = write_options(raw, out);
    std::array<QString, 4> options;
    for (size_t i = 0; i < 4; ++i) {
        if (spans[i].size > 0)
            options[i] = out.view(spans[i]).toString();
    }
    return options;
}

std::optional<QString> _extract_letter_from_answer_field(Element raw) {
    TextBlockWriter out;
    const int index = answer_letter_index(raw, out);
    if (index < 0)
        return std::nullopt;
    return letter_text(index);
}

std::optional<QString> _map_text_to_letter(const std::array<QString, 4>& options,
                                           const QString& answer) {
    for (int i = 0; i < 4; ++i) {
        if (same_text_ignoring_case(options[static_cast<size_t>(i)], answer))
            return letter_text(i);
    }
    return std::nullopt;
}

}  // namespace quelvo
