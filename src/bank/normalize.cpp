#include "bank/normalize.h"

#include "bank/json_text.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace quelvo {
namespace {

using json::Element;

// Index 0..3 of a text that is exactly one of A-D in either case, else -1.
int letter_index(std::string_view text) {
    if (text.size() != 1)
        return -1;
    const char c = text[0];
    if (c >= 'A' && c <= 'D')
        return c - 'A';
    if (c >= 'a' && c <= 'd')
        return c - 'a';
    return -1;
}

bool is_option_prefix_filler(char c) {
    return c == '.' || c == ':' || c == ')' || c == ' ' || c == '-';
}

char32_t ascii_lower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// The texts are compared as QStrings (UTF-16) or as the texts of a TextBlockWriter (UTF-8);
// these read both alike, code point by code point.
char32_t next_code_point(QStringView text, qsizetype& at) {
    char32_t c = text[at++].unicode();
    if (QChar::isHighSurrogate(c) && at < text.size() && text[at].isLowSurrogate())
        c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[at++].unicode());
    return c;
}

char32_t next_code_point(std::string_view text, qsizetype& at) {
    return next_kept_code_point(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                at);
}

qsizetype length_of(QStringView text) {
    return text.size();
}

qsizetype length_of(std::string_view text) {
    return static_cast<qsizetype>(text.size());
}

QStringView trimmed_text(QStringView text) {
    return text.trimmed();
}

std::string_view trimmed_text(std::string_view text) {
    qsizetype begin = 0;
    qsizetype end = static_cast<qsizetype>(text.size());
    trim_kept(QByteArrayView(text.data(), end), begin, end);
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

QStringView without_start(QStringView text, qsizetype count) {
    return text.sliced(count);
}

std::string_view without_start(std::string_view text, qsizetype count) {
    return text.substr(static_cast<size_t>(count));
}

// `same` code units are equal at the start of both texts: the largest count, at most `same`,
// that does not end inside a character of either.
qsizetype character_boundary(QStringView a, QStringView, qsizetype same) {
    return same > 0 && a[same - 1].isHighSurrogate() ? same - 1 : same;
}

qsizetype character_boundary(std::string_view a, std::string_view b, qsizetype same) {
    auto inside = [same](std::string_view t) {
        return same < length_of(t) &&
               (static_cast<unsigned char>(t[static_cast<size_t>(same)]) & 0xC0) == 0x80;
    };
    while (same > 0 && (inside(a) || inside(b)))
        --same;
    return same;
}

// The code points of a text lower-cased as QString::toLower() does it, one after the other,
// without making the lower-cased text.
template <typename Text>
class LowerCasedCodePoints {
  public:
    explicit LowerCasedCodePoints(Text text) : text_(text) {}

    // The next code point, or false at the end.
    bool next(char32_t& out) {
        if (pending_) {
            out = pending_;
            pending_ = 0;
            return true;
        }
        if (at_ >= length_of(text_))
            return false;
        const char32_t c = next_code_point(text_, at_);
        if (c < 0x80) {
            out = ascii_lower(c);
            return true;
        }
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
    Text text_;
    qsizetype at_ = 0;
    char32_t pending_ = 0;
};

// Whether the two texts, trimmed and lower-cased, are equal.
template <typename Text>
bool same_text_ignoring_case(Text a, Text b) {
    a = trimmed_text(a);
    b = trimmed_text(b);
    if (a == b)
        return true;
    // Identical code units lower-case alike: the comparison starts after the common start
    // (not inside a character).
    qsizetype same = 0;
    const qsizetype shorter = std::min(length_of(a), length_of(b));
    while (same < shorter && a[static_cast<size_t>(same)] == b[static_cast<size_t>(same)])
        ++same;
    if (same == length_of(a) && same == length_of(b))
        return true;
    same = character_boundary(a, b, same);
    a = without_start(a, same);
    b = without_start(b, same);
    LowerCasedCodePoints<Text> x(a);
    LowerCasedCodePoints<Text> y(b);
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

// The letter index of a text of the file (a member name or an answer value), trimmed.
int letter_index_of(std::string_view utf8) {
    return letter_index(trimmed_text(without_leading_bom(utf8)));
}

// The text form of a value, trimmed, written into `out`. A text value is trimmed before it is
// written, so that only what is kept is written.
TextSpan write_trimmed(Element value, TextBlockWriter& out) {
    std::string_view text;
    if (value.get(text) == simdjson::SUCCESS)
        return out.append_kept(trimmed_text(without_leading_bom(text)));
    return out.trimmed(json::write_text_form(value, out));
}

// The options A to D from the raw value of "options" (an object or a list), written into out.
std::array<TextSpan, 4> write_options(Element raw, TextBlockWriter& out) {
    std::array<TextSpan, 4> options{};
    if (raw.is_object()) {
        for (const auto& [name, value] : json::unique_members(json::as_object(raw))) {
            const int index = letter_index_of(name);
            if (index >= 0)
                options[static_cast<size_t>(index)] = write_trimmed(value, out);
        }
    } else if (raw.is_array()) {
        for (Element item : json::as_array(raw)) {
            // A text item is read where it is; any other value is written in its text form.
            const qsizetype mark = out.size();
            std::string_view text;
            TextSpan written{};
            const bool is_text = item.get(text) == simdjson::SUCCESS;
            if (is_text) {
                text = trimmed_text(without_leading_bom(text));
            } else {
                written = out.trimmed(json::write_text_form(item, out));
                text = out.view(written);
            }
            const int index = text.empty() ? -1 : letter_index(text.substr(0, 1));
            if (index < 0) {
                out.truncate(mark);
                continue;
            }
            size_t start = 1;
            while (start < text.size() && is_option_prefix_filler(text[start]))
                ++start;
            const std::string_view option = trimmed_text(text.substr(start));
            options[static_cast<size_t>(index)] =
                is_text ? out.append_kept(option)
                        : TextSpan{written.begin + (option.data() - text.data()),
                                   static_cast<qsizetype>(option.size())};
        }
    }
    return options;
}

// The letter index of a text value that, trimmed and upper-cased, is "A", "B", "C" or "D".
int answer_letter_index(Element raw) {
    std::string_view text;
    if (!raw.is_string() || raw.get(text) != simdjson::SUCCESS)
        return -1;
    return letter_index_of(text);
}

// The index of the first option whose trimmed, lower-cased text equals the answer's.
int answer_text_index(const TextBlockWriter& options_out, const std::array<TextSpan, 4>& options,
                      std::string_view answer) {
    for (int i = 0; i < 4; ++i) {
        if (same_text_ignoring_case(options_out.view(options[static_cast<size_t>(i)]), answer))
            return i;
    }
    return -1;
}

int answer_text_index(Element raw, const std::array<TextSpan, 4>& options, TextBlockWriter& out) {
    std::string_view text;
    if (raw.is_string() && raw.get(text) == simdjson::SUCCESS)
        return answer_text_index(out, options, without_leading_bom(text));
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

// The slot of a member name, or -1 for a member the rules do not read.
int slot_of(std::string_view name) {
    switch (name.size()) {
        case 5:
            return name == "title" ? TITLE : -1;
        case 6:
            return name == "answer" ? ANSWER : -1;
        case 7:
            return name == "options"   ? OPTIONS
                   : name == "correct" ? CORRECT
                   : name == "Correct" ? CORRECT_CAP
                                       : -1;
        case 8:
            return name == "question" ? QUESTION : name == "Question" ? QUESTION_CAP : -1;
        case 9:
            return name == "rationale" ? RATIONALE : -1;
        case 11:
            return name == "explanation"   ? EXPLANATION
                   : name == "Explanation" ? EXPLANATION_CAP
                                           : -1;
        case 13:
            return name == "CorrectOption"   ? CORRECT_OPTION_CAP
                   : name == "CorrectAnswer" ? CORRECT_ANSWER_CAP
                                             : -1;
        case 14:
            return name == "correct_option"   ? CORRECT_OPTION
                   : name == "correct_answer" ? CORRECT_ANSWER
                                              : -1;
        default:
            return -1;
    }
}

class Members {
  public:
    // One pass over the object; a repeated name keeps its later value.
    explicit Members(simdjson::dom::object raw) {
        for (auto field : raw) {
            const int s = slot_of(field.key);
            if (s >= 0) {
                value_[s].element = field.value;
                present_ |= 1u << s;
            }
        }
    }

    // The member of the slot, or nullptr when the object has none.
    const Element* get(Slot s) const { return present_ & (1u << s) ? &value_[s].element : nullptr; }

    // The first present, non-empty member among the slots given.
    const Element* first_non_empty(std::initializer_list<Slot> names) const {
        for (Slot s : names) {
            if (const Element* e = get(s); e && !json::is_empty_value(*e))
                return e;
        }
        return nullptr;
    }

  private:
    // Set only where present: an object has a handful of the members, and the slots are not
    // cleared for each of the many objects of a file.
    union Value {
        Value() {}
        Element element;
    };
    std::uint32_t present_ = 0;
    std::array<Value, SLOT_COUNT> value_;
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
        question = write_trimmed(*text, out);
    std::array<TextSpan, 4> options{};
    if (const Element* raw_options = m.get(OPTIONS))
        options = write_options(*raw_options, out);

    int letter = -1;
    for (Slot s : {CORRECT_OPTION, CORRECT_OPTION_CAP, CORRECT, CORRECT_CAP}) {
        if (m.get(s) && (letter = answer_letter_index(*m.get(s))) >= 0)
            break;
    }
    const Element* answer = m.get(ANSWER);
    if (letter < 0 && answer)
        letter = answer_letter_index(*answer);
    if (letter < 0) {
        if (auto text = m.first_non_empty({CORRECT_ANSWER, CORRECT_ANSWER_CAP}))
            letter = answer_text_index(*text, options, out);
    }
    if (letter < 0 && answer && answer->is_string())
        letter = answer_text_index(*answer, options, out);

    // The first explanation member whose text is not blank, written last.
    TextSpan explanation{};
    for (Slot s : {EXPLANATION, EXPLANATION_CAP, RATIONALE}) {
        if (!m.get(s) || !m.get(s)->is_string())
            continue;
        const qsizetype mark = out.size();
        explanation = write_trimmed(*m.get(s), out);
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
        if (spans[i].size > 0) {
            const std::string_view view = out.view(spans[i]);
            options[i] =
                BankText::decode(QByteArrayView(view.data(), static_cast<qsizetype>(view.size())));
        }
    }
    return options;
}

std::optional<QString> _extract_letter_from_answer_field(Element raw) {
    const int index = answer_letter_index(raw);
    if (index < 0)
        return std::nullopt;
    return letter_text(index);
}

std::optional<QString> _map_text_to_letter(const std::array<QString, 4>& options,
                                           const QString& answer) {
    for (int i = 0; i < 4; ++i) {
        if (same_text_ignoring_case(QStringView(options[static_cast<size_t>(i)]),
                                    QStringView(answer)))
            return letter_text(i);
    }
    return std::nullopt;
}

}  // namespace quelvo
