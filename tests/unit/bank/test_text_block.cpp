#include "bank/text_block.h"
#include "bank/json_text.h"
#include "bank/normalize.h"
#include "bank/subject_loading.h"

#include "bank_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace quelvo {
namespace {

// Texts that cross the 16-byte steps of the widening at every place, with one- to four-byte
// characters, a byte-order mark inside, an embedded zero and white space of every kind.
std::vector<std::string> tricky_texts() {
    std::vector<std::string> out = {"",
                                    "a",
                                    "caf\xC3\xA9",
                                    "\xEF\xBB\xBFstarts with a byte-order mark",
                                    "\xEF\xBB\xBF\xEF\xBB\xBFtwo of them",
                                    " \xEF\xBB\xBF"
                                    "after a space",
                                    "mid\xEF\xBB\xBF"
                                    "dle",
                                    "\xF0\x9F\x98\x80 astral \xF0\x90\x90\x80",
                                    std::string("zero\0inside", 11),
                                    "\xE2\x80\x83 em space \xC2\xA0 no-break \xE3\x80\x80",
                                    "\xE2\x80\x9Cquoted\xE2\x80\x9D"};
    const std::string wide[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    for (const std::string& w : wide) {
        for (int at = 0; at < 40; ++at)
            out.push_back(std::string(static_cast<size_t>(at), 'x') + w + std::string(20, 'y'));
    }
    return out;
}

TEST(TextBlock, DecodesAsQStringFromUtf8AndTrimsAsQString) {
    TextBlockWriter writer;
    std::vector<TextSpan> spans;
    const auto texts = tricky_texts();
    for (const std::string& t : texts)
        spans.push_back(writer.append_utf8(t));
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString expected = QString::fromUtf8(texts[i].data(), qsizetype(texts[i].size()));
        EXPECT_EQ(writer.view(spans[i]).toString(), expected) << i;
        EXPECT_EQ(writer.view(writer.trimmed(spans[i])).toString(), expected.trimmed()) << i;
    }
}

TEST(TextBlock, TextsBehaveAsOrdinaryQStrings) {
    TextBlockWriter writer;
    TextSpan spans[3] = {writer.append_utf8("first text"), writer.append_utf8("dropped"),
                         writer.append_utf8("  second  ")};
    spans[1] = {};
    spans[2] = writer.trimmed(spans[2]);
    writer.keep(0, spans, 3);
    QString first;
    QString second;
    {
        SharedTextBlock block(writer, 2);
        first = block.text(spans[0]);
        second = block.text(spans[2]);
        EXPECT_TRUE(block.text(spans[1]).isNull());
    }
    EXPECT_EQ(first, "first text");
    EXPECT_EQ(second, "second");
    // Each text ends with a zero, as every QString does.
    EXPECT_EQ(first.utf16()[first.size()], 0);
    EXPECT_EQ(second.utf16()[second.size()], 0);

    // A copy shares; changing one leaves the other and its neighbour as they were.
    QString copy = first;
    copy.append(QStringLiteral(" and more"));
    copy[0] = u'F';
    EXPECT_EQ(copy, "First text and more");
    EXPECT_EQ(first, "first text");
    EXPECT_EQ(second, "second");

    // The last text of the block may grow in place: nothing else refers to it any more.
    first.clear();
    copy.clear();
    second.append(QStringLiteral(" grown past its end"));
    second.prepend(QStringLiteral("the "));
    EXPECT_EQ(second, "the second grown past its end");
    second = QString();
}

TEST(TextBlock, RecordsOfAFileOutliveTheirLoading) {
    testing_support::AssetFolders a;
    a.write(0, "Leadership.json",
            R"([{"question":" Q1 ","options":["A) one","B) two"],"answer":"B"},
                {"question":"Q2","options":{"a":"x","b":"y"},"correct_answer":" Y "}])");
    QStringList lines;
    BankLoader loader = a.loader(lines);
    QuestionList list = loader.load_questions_by_filename("Leadership.json");
    ASSERT_EQ(list.size(), 2u);
    QuestionItem kept = list[1];
    list.clear();
    list.shrink_to_fit();
    EXPECT_EQ(kept.question, "Q2");
    EXPECT_EQ(kept.options[1], "y");
    EXPECT_EQ(kept.correct, "B");
    EXPECT_TRUE(kept.options[2].isEmpty());
}

// The answer's text is matched to the option whose lower case is the same, as QString's
// toLower() makes it: checked for every character, the ones that change length included.
TEST(MapTextToLetter, LowerCaseAsQStringForEveryCharacter) {
    int checked = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString upper = QString::fromUcs4(&c, 1) + QStringLiteral("x");
        QString other = upper.toLower();
        other.back() = u'y';
        const std::array<QString, 4> options = {other, upper.toLower(), QString(), QString()};
        const auto letter = _map_text_to_letter(options, upper);
        ASSERT_TRUE(letter.has_value()) << "U+" << std::hex << unsigned(c);
        ASSERT_EQ(*letter, "B") << "U+" << std::hex << unsigned(c);
        ++checked;
    }
    EXPECT_GT(checked, 1000000);
    const std::array<QString, 4> options = {QStringLiteral("i\u0307stanbul"),
                                            QStringLiteral("\U00010428"), QStringLiteral("ss"),
                                            QStringLiteral("k")};
    EXPECT_EQ(_map_text_to_letter(options, QStringLiteral("\u0130STANBUL")), QString("A"));
    EXPECT_EQ(_map_text_to_letter(options, QStringLiteral("\U00010400")), QString("B"));
    EXPECT_EQ(_map_text_to_letter(options, QStringLiteral("\u00DF")), std::nullopt);
    EXPECT_EQ(_map_text_to_letter(options, QStringLiteral("\u212A")), QString("D"));
    // A lone surrogate is a character of its own.
    EXPECT_EQ(_map_text_to_letter({QString(QChar(0xD801)), "", "", ""}, QString(QChar(0xD801))),
              QString("A"));
}

}  // namespace
}  // namespace quelvo
