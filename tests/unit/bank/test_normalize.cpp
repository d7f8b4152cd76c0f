/*
 * Checks how one raw JSON record becomes a QuestionItem, along with the helpers for empty values,
 * number texts and matching an answer's text to an option. A table of records drives most of it:
 * each is parsed, normalized and compared by question, four options and correct letter. The letter
 * is sought in steps: members that hold a letter from A to D, then members whose text equals an
 * option, and at last A, with a note that it was a fallback. Explanations have a table of their
 * own.
 */
#include "bank/json_text.h"
#include "bank/normalize.h"

#include <gtest/gtest.h>

#include <string>

namespace quelvo {
namespace {

// The element points into memory that the parser owns, so the two are kept together and the
// element must not be used after this object is gone.
struct Parsed {
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    explicit Parsed(const std::string& text) {
        // An EXPECT and not an ASSERT, because the latter returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(parser.parse(text).get(element), simdjson::SUCCESS) << text;
    }
};

struct Case {
    const char* name;
    const char* raw;
    const char* question;
    std::array<const char*, 4> options;
    const char* correct;
    // True where the record gave no usable answer and A was put in its place.
    bool fell_back = false;
};

// Entries of an options list are placed by their first character: "b.x" gives B the text "x",
// "Abuja" gives A the text "buja", and "Lagos" is dropped because L is no option letter. When a
// letter comes twice, the later text replaces the earlier. For the answer, "correct":"E" is passed
// over and "answer":"b" gives B. With the options A "b" and B "a", a match by text would turn "a"
// into B, but the letter rules run first and give A.
const Case CASES[] = {
    {"object_names_trimmed_and_upper_cased",
     R"({"question":"Q","options":{"a":"1","  B":"2","c":"3","D":"4"},"correct":"b"})",
     "Q",
     {"1", "2", "3", "4"},
     "B"},
    {"number_option_value",
     R"({"question":"Q","options":{"A":1990,"B":2.5,"C":1e16,"D":3.0}})",
     "Q",
     {"1990", "2.5", "1e+16", "3.0"},
     "A",
     true},
    {"list_with_prefixes",
     R"({"question":"Q","options":["A. Abuja","B) Lagos","C Kano","D - Ibadan"],"answer":"d"})",
     "Q",
     {"Abuja", "Lagos", "Kano", "Ibadan"},
     "D"},
    {"list_lower_case_prefix", R"({"options":["a: Abuja"]})", "", {"Abuja", "", "", ""}, "A", true},
    {"list_read_by_first_character",
     R"({"options":["Abuja","Lagos","  ","",null,0,"b.x"]})",
     "",
     {"buja", "x", "", ""},
     "A",
     true},
    {"list_later_letter_replaces",
     R"({"options":["A first","B two","a: second"]})",
     "",
     {"second", "two", "", ""},
     "A",
     true},
    {"object_later_same_letter_replaces",
     R"({"options":{"a":"low","A":"up"}})",
     "",
     {"up", "", "", ""},
     "A",
     true},
    // A repeated member keeps the first position with the later value, so "A" still comes last.
    {"repeated_member_keeps_first_position",
     R"({"options":{"a":"x","A":"up","a":"z"}})",
     "",
     {"up", "", "", ""},
     "A",
     true},
    {"invalid_correct_passed_over_for_answer",
     R"({"options":{"A":"1","B":"2"},"correct":"E","answer":"b"})",
     "",
     {"1", "2", "", ""},
     "B"},
    {"first_name_in_order_wins",
     R"({"correct_option":"c","correct":"A"})",
     "",
     {"", "", "", ""},
     "C"},
    {"number_correct_passed_over", R"({"correct":2})", "", {"", "", "", ""}, "A", true},
    {"correct_answer_text",
     R"({"options":{"A":"Lagos","C":"Abuja"},"correct_answer":" abuja "})",
     "",
     {"Lagos", "", "Abuja", ""},
     "C"},
    {"correct_answer_first_match",
     R"({"options":{"B":"Abuja","C":"Abuja"},"correct_answer":"ABUJA"})",
     "",
     {"", "Abuja", "Abuja", ""},
     "B"},
    {"empty_correct_answer_consults_capitalised",
     R"({"options":{"A":"x","D":"y"},"correct_answer":"","CorrectAnswer":"Y"})",
     "",
     {"x", "", "", "y"},
     "D"},
    {"number_correct_answer_in_decimal_form",
     R"({"options":{"A":"1989","B":"1990"},"correct_answer":1990})",
     "",
     {"1989", "1990", "", ""},
     "B"},
    {"answer_matched_as_text",
     R"({"options":["A Kano","B Lagos"],"answer":"lagos"})",
     "",
     {"Kano", "Lagos", "", ""},
     "B"},
    {"letter_rules_before_text_rules",
     R"({"options":{"A":"b","B":"a"},"correct_answer":"a","answer":"A"})",
     "",
     {"b", "a", "", ""},
     "A"},
    {"unrecognized_answer_gives_A",
     R"({"options":{"A":"x"},"answer":"nothing"})",
     "",
     {"x", "", "", ""},
     "A",
     true},
    {"empty_question_takes_title",
     R"({"question":"","Question":0,"title":" T "})",
     "T",
     {"", "", "", ""},
     "A",
     true},
    {"blank_question_is_not_empty",
     R"({"question":"  ","title":"T"})",
     "",
     {"", "", "", ""},
     "A",
     true},
    {"no_question_member", R"({"options":{}})", "", {"", "", "", ""}, "A", true},
    {"number_question", R"({"Question":42})", "42", {"", "", "", ""}, "A", true},
    {"repeated_member_later_wins",
     R"({"question":"old","question":"new","correct":"a","correct":"c"})",
     "new",
     {"", "", "", ""},
     "C"},
    {"options_text_gives_nothing", R"({"options":"A. x"})", "", {"", "", "", ""}, "A", true},
    // Trimming covers line breaks, tabs, non-breaking and other Unicode spaces, not inner ones.
    {"unicode_trimming",
     "{\"question\":\"\\u00a0\\t Line one\\nline two \\u2003\\u3000\\r\\n\","
     "\"options\":{\"A\":\"\\u202fx\\u205f\"}}",
     "Line one\nline two",
     {"x", "", "", ""},
     "A",
     true},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class NormalizeTable : public testing::TestWithParam<Case> {};

TEST_P(NormalizeTable, GivesRecord) {
    const Case& c = GetParam();
    Parsed raw(c.raw);
    NormalizeNotes notes;
    const QuestionItem item = normalize_question_item(json::as_object(raw.element), &notes);
    EXPECT_EQ(item.question, QString::fromUtf8(c.question));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(item.options[i], QString::fromUtf8(c.options[i])) << "option " << i;
    EXPECT_EQ(item.correct, QString::fromUtf8(c.correct));
    // The letter alone cannot tell an A that the record names from an A put in for want of an
    // answer; the note can.
    EXPECT_EQ(notes.correct_fell_back, c.fell_back);
}

INSTANTIATE_TEST_SUITE_P(Rules, NormalizeTable, testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Empty values are passed over in favour of the next member name: with "question" as "" and
// "Question" as 0, the title is used. A text of blanks is not empty, so it is taken and then
// trimmed to nothing, and the title is not consulted.
TEST(EmptyValue, FollowsTheDefinition) {
    for (const char* empty : {"null", "\"\"", "0", "0.0", "-0.0", "false", "[]", "{}"}) {
        Parsed p(empty);
        EXPECT_TRUE(json::is_empty_value(p.element)) << empty;
    }
    for (const char* full : {"\" \"", "1", "0.5", "true", "[0]", "{\"a\":0}"}) {
        Parsed p(full);
        EXPECT_FALSE(json::is_empty_value(p.element)) << full;
    }
}

// A whole number held as a float keeps its ".0", and the exponent has at least two digits. The
// pairs 0.0001 and 0.00001, and 123456789012345.0 and 1e16, lie on either side of the change to
// exponent form. These texts show up as option texts, and a change here would alter which answer
// texts match them.
TEST(FloatText, ReadsLikeTheShortestDecimal) {
    EXPECT_EQ(json::float_text(1990.0), "1990.0");
    EXPECT_EQ(json::float_text(0.1), "0.1");
    EXPECT_EQ(json::float_text(-2.5), "-2.5");
    EXPECT_EQ(json::float_text(1e16), "1e+16");
    EXPECT_EQ(json::float_text(123456789012345.0), "123456789012345.0");
    EXPECT_EQ(json::float_text(0.0001), "0.0001");
    EXPECT_EQ(json::float_text(0.00001), "1e-05");
    EXPECT_EQ(json::float_text(1.5e-7), "1.5e-07");
}

TEST(Explanation, FirstNonBlankOfTheThreeMemberNamesTrimmed) {
    // Hides the Case of the outer scope within this test.
    struct Case {
        const char* raw;
        const char* explanation;
    };
    // The order of the names decides, not the order of the members in the record. Only text
    // counts: null and 5 are passed over, unlike in a question, where the number 42 becomes "42".
    // Names are matched with their case, so "EXPLANATION" is not read.
    const Case cases[] = {
        {R"({"question":"Q","explanation":" Because. "})", "Because."},
        {R"({"question":"Q","Explanation":"Capital."})", "Capital."},
        {R"({"question":"Q","rationale":"Why."})", "Why."},
        // The first one with text, in the order explanation, Explanation, rationale.
        {R"({"question":"Q","rationale":"R","Explanation":"E","explanation":"e"})", "e"},
        {R"({"question":"Q","explanation":"  ","Explanation":"","rationale":"R"})", "R"},
        {R"({"question":"Q","explanation":null,"Explanation":5,"rationale":"R"})", "R"},
        {R"({"question":"Q","explanation":"a","explanation":"later wins"})", "later wins"},
        {R"({"question":"Q","answer":"B"})", ""},
        {R"({"question":"Q","EXPLANATION":"not a name we read"})", ""},
    };
    for (const Case& c : cases) {
        Parsed p(c.raw);
        simdjson::dom::object object;
        ASSERT_EQ(p.element.get(object), simdjson::SUCCESS);
        // The notes are optional and left out here.
        EXPECT_EQ(normalize_question_item(object).explanation, QString::fromUtf8(c.explanation))
            << c.raw;
    }
}

TEST(MapTextToLetter, NothingWithoutAMatch) {
    // The empty third option keeps its place, so "Kano" is D and not C.
    const std::array<QString, 4> options = {"Abuja", "Lagos", "", "Kano"};
    EXPECT_EQ(_map_text_to_letter(options, " KANO\t"), QString("D"));
    // No match gives no letter at all. The fallback to A belongs to normalize_question_item(),
    // which can then note it.
    EXPECT_EQ(_map_text_to_letter(options, "Ibadan"), std::nullopt);
}

}  // namespace
}  // namespace quelvo
