#include "bank/normalize.h"

#include "bank/json_text.h"

#include <initializer_list>
#include <string_view>

namespace quelvo {
namespace {

using json::Element;

// Index 0..3 of a text that is exactly one of A-D in either case, else -1.
int letter_index(const QString& text) {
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

std::array<QString, 4> _normalize_options_dict(Element raw) {
    std::array<QString, 4> options;
    if (raw.is_object()) {
        for (const auto& [name, value] : json::unique_members(json::as_object(raw))) {
            const int index = letter_index(json::to_qstring(name).trimmed());
            if (index >= 0)
                options[static_cast<size_t>(index)] = json::text_form(value).trimmed();
        }
    } else if (raw.is_array()) {
        for (Element item : json::as_array(raw)) {
            const QString text = json::text_form(item).trimmed();
            if (text.isEmpty())
                continue;
            const int index = letter_index(text.left(1));
            if (index < 0)
                continue;
            qsizetype start = 1;
            while (start < text.size() && is_option_prefix_filler(text.at(start)))
                ++start;
            options[static_cast<size_t>(index)] = text.mid(start).trimmed();
        }
    }
    return options;
}

std::optional<QString> _extract_letter_from_answer_field(Element raw) {
    if (!raw.is_string())
        return std::nullopt;
    const int index = letter_index(json::text_form(raw).trimmed());
    if (index < 0)
        return std::nullopt;
    return letter_text(index);
}

std::optional<QString> _map_text_to_letter(const std::array<QString, 4>& options,
                                           const QString& answer) {
    const QString wanted = answer.trimmed().toLower();
    for (int i = 0; i < 4; ++i) {
        if (options[static_cast<size_t>(i)].trimmed().toLower() == wanted)
            return letter_text(i);
    }
    return std::nullopt;
}

QuestionItem normalize_question_item(simdjson::dom::object raw, NormalizeNotes* notes) {
    const Members m(raw);
    QuestionItem item;

    if (auto text = m.first_non_empty({QUESTION, QUESTION_CAP, TITLE}))
        item.question = json::text_form(*text).trimmed();
    if (m.slot[OPTIONS])
        item.options = _normalize_options_dict(*m.slot[OPTIONS]);

    std::optional<QString> letter;
    for (Slot s : {CORRECT_OPTION, CORRECT_OPTION_CAP, CORRECT, CORRECT_CAP}) {
        if (m.slot[s] && (letter = _extract_letter_from_answer_field(*m.slot[s])))
            break;
    }
    if (!letter && m.slot[ANSWER])
        letter = _extract_letter_from_answer_field(*m.slot[ANSWER]);
    if (!letter) {
        if (auto text = m.first_non_empty({CORRECT_ANSWER, CORRECT_ANSWER_CAP}))
            letter = _map_text_to_letter(item.options, json::text_form(*text));
    }
    if (!letter && m.slot[ANSWER] && m.slot[ANSWER]->is_string())
        letter = _map_text_to_letter(item.options, json::text_form(*m.slot[ANSWER]));

    // The first explanation member whose text is not blank.
    for (Slot s : {EXPLANATION, EXPLANATION_CAP, RATIONALE}) {
        if (m.slot[s] && m.slot[s]->is_string()) {
            QString text = json::text_form(*m.slot[s]).trimmed();
            if (!text.isEmpty()) {
                item.explanation = std::move(text);
                break;
            }
        }
    }

    if (notes)
        notes->correct_fell_back = !letter;
    item.correct = letter ? *letter : letter_text(0);
    return item;
}

}  // namespace quelvo
