#include "bank/bank_file_reader.h"
#include "bank/catalogue.h"
#include "bank/json_text.h"
#include "bank/normalize.h"
#include "bank/subject_loading.h"
#include "bank/text_block.h"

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

QString text_of(const TextBlockWriter& writer, TextSpan span) {
    const std::string_view bytes = writer.view(span);
    return BankText::decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

TEST(TextBlock, ReadsAsQStringFromUtf8AndTrimsAsQString) {
    TextBlockWriter writer;
    std::vector<TextSpan> spans;
    const auto texts = tricky_texts();
    for (const std::string& t : texts)
        spans.push_back(writer.append_utf8(t));
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString expected = QString::fromUtf8(texts[i].data(), qsizetype(texts[i].size()));
        EXPECT_EQ(text_of(writer, spans[i]), expected) << i;
        EXPECT_EQ(text_of(writer, writer.trimmed(spans[i])), expected.trimmed()) << i;
    }
}

TEST(TextBlock, TextsOutliveTheBlockAndEachOther) {
    TextBlockWriter writer;
    TextSpan spans[3] = {writer.append_utf8("first text"), writer.append_utf8("dropped"),
                         writer.append_utf8("  second \xC3\xA9  ")};
    spans[1] = {};
    spans[2] = writer.trimmed(spans[2]);
    writer.keep(0, spans, 3);
    BankText first;
    BankText second;
    {
        SharedTextBlock block(writer, 2);
        first = block.text(spans[0]);
        second = block.text(spans[2]);
        EXPECT_TRUE(block.text(spans[1]).isNull());
    }
    EXPECT_EQ(first, "first text");
    EXPECT_EQ(second.text(), QStringLiteral("second \u00e9"));
    // Both texts are in the one block, one after the other.
    EXPECT_EQ(second.kept_bytes().data(), first.kept_bytes().data() + first.kept_bytes().size());

    // A copy shares; giving it another text leaves the first and its neighbour as they were.
    BankText copy = first;
    EXPECT_EQ(copy.kept_bytes().data(), first.kept_bytes().data());
    copy = copy.text() + QStringLiteral(" and more");
    EXPECT_EQ(copy, "first text and more");
    EXPECT_EQ(first, "first text");
    EXPECT_EQ(second, QStringLiteral("second \u00e9"));
    first.clear();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second, QStringLiteral("second \u00e9"));
}

TEST(TextBlock, TextsOfFilesWrittenOneAfterTheOtherKeepTheirPlaces) {
    // One writer for many files, as one loading thread has: the texts of each file stay as
    // they were while those of others come and go, whether the file's texts fitted in the
    // block of the files before or needed a larger one.
    TextBlockWriter writer;
    std::vector<std::pair<BankText, QString>> kept;
    for (int file = 0; file < 12; ++file) {
        const int texts = 1 + file * file * 40;
        std::vector<TextSpan> spans;
        std::vector<QString> expected;
        writer.clear();
        for (int t = 0; t < texts; ++t) {
            expected.push_back(QStringLiteral("file %1 text %2 \u00e9\U0001F600").arg(file).arg(t));
            spans.push_back(writer.append(expected.back()));
        }
        SharedTextBlock block(writer, texts);
        std::vector<BankText> made;
        for (int t = 0; t < texts; ++t)
            made.push_back(block.text(spans[t]));
        // Every other file is let go at once; of the rest one text in seven is kept.
        if (file % 2 == 1)
            continue;
        for (int t = 0; t < texts; t += 7)
            kept.emplace_back(made[t], expected[t]);
    }
    for (const auto& [text, expected] : kept)
        ASSERT_EQ(text.text(), expected);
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

TEST(TextBlock, RecordsOfABankOutliveTheBankAndEachOther) {
    // The texts of the files one loading thread reads share blocks: the records of every other
    // subject are kept, the bank and the rest let go, on one thread and on several.
    testing_support::AssetFolders a;
    const auto& catalogue = subject_catalogue();
    auto question = [](size_t subject, int i) {
        return QStringLiteral("S%1 Q%2 \u00e9\U0001F600 \u201cquoted\u201d").arg(subject).arg(i);
    };
    for (size_t s = 0; s < 12; ++s) {
        QByteArray json = "[";
        for (int i = 0; i < 40; ++i) {
            json += (i ? "," : "") + QStringLiteral(R"({"question":" %1 ","options":["A) x%2",)"
                                                    R"("B) \u00a0y "],"answer":"B"})")
                                         .arg(question(s, i))
                                         .arg(i)
                                         .toUtf8();
        }
        a.write(0, preferred_file_name(catalogue[s]), json + "]");
    }
    for (unsigned threads : {1u, 3u}) {
        std::vector<std::pair<size_t, QuestionList>> kept;
        {
            QStringList lines;
            BankLoader loader = a.loader(lines);
            loader.set_thread_count(threads);
            const QuestionBank bank = loader.load_full_question_bank();
            for (size_t s = 0; s < 12; s += 2)
                kept.emplace_back(s, bank[s].second);
        }
        for (const auto& [s, list] : kept) {
            ASSERT_EQ(list.size(), 40u);
            for (int i = 0; i < 40; ++i) {
                EXPECT_EQ(list[size_t(i)].question, question(s, i)) << threads;
                EXPECT_EQ(list[size_t(i)].options[0], QStringLiteral("x%1").arg(i));
                EXPECT_EQ(list[size_t(i)].options[1], "y");
                EXPECT_EQ(list[size_t(i)].correct, "B");
            }
        }
    }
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

// Texts made from QStrings (by tests, by a restored exam) come back exactly as they were, and
// trim, compare and turn into UTF-8 as the QStrings do.
TEST(BankText, KeepsEveryQStringExactly) {
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const std::vector<QString> texts = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("a"),
        QStringLiteral("caf\u00e9 \u201cquoted\u201d \u65e5\u672c"),
        QStringLiteral("\U0001F600 astral \U00010400"),
        QString(high) + QStringLiteral("lone high first"),
        QStringLiteral("lone high last") + high,
        QStringLiteral("lone low ") + low + QStringLiteral(" inside"),
        QString(low) + QString(high),  // the wrong way round: two lone surrogates
        QString(high) + QString(low),  // the right way round: one pair
        QStringLiteral("\ufeffbyte-order mark first"),
        QStringLiteral("\ufeff\ufefftwo of them"),
        QString(QChar(0)) + QStringLiteral("zero first"),
        QStringLiteral(" \u00a0\u2003 spaces at both edges \u3000\t\n"),
        QStringLiteral("\u2003"),
        QStringLiteral("   "),
        QString(3000, QChar(0x00e9)) + QStringLiteral("x"),
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString& s = texts[i];
        const BankText t(s);
        EXPECT_EQ(t.text(), s) << i;
        EXPECT_EQ(t.text().isNull(), s.isNull()) << i;
        EXPECT_EQ(t.isEmpty(), s.isEmpty()) << i;
        EXPECT_EQ(t.toUtf8(), s.toUtf8()) << i;
        EXPECT_EQ(t.trimmed().text(), s.trimmed()) << i;
        EXPECT_EQ(t.trimmed().text().isNull(), s.trimmed().isNull()) << i;
        EXPECT_EQ(t.is_blank(), s.trimmed().isEmpty()) << i;
        const BankText copy = t;
        EXPECT_EQ(copy, t) << i;
        for (size_t j = 0; j < texts.size(); ++j)
            EXPECT_EQ(t == BankText(texts[j]), s == texts[j]) << i << " " << j;
    }
}

// The escaped JSON string of a text: every code unit as \uXXXX.
std::string json_string(const QString& text) {
    static const char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (QChar c : text) {
        const unsigned u = c.unicode();
        out += {'\\', 'u', HEX[u >> 12], HEX[(u >> 8) & 15], HEX[(u >> 4) & 15], HEX[u & 15]};
    }
    return out + "\"";
}

// The same for an answer given as text in a bank file, where the texts are compared as the
// file's UTF-8: for every character, the answer in its upper case finds the option in its
// lower case.
TEST(MapTextToLetter, FileTextsLowerCaseAsQStringForEveryCharacter) {
    BankFileReader reader;
    qsizetype checked = 0;
    char32_t c = 1;
    while (c <= 0x10FFFF) {
        std::string json = "[";
        qsizetype records = 0;
        for (; c <= 0x10FFFF && records < 50000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QString upper = QString::fromUcs4(&c, 1) + QStringLiteral("x");
            QString other = upper.toLower();
            other.back() = u'y';
            json += std::string(records++ ? "," : "") +
                    "{\"question\":" + json_string(QStringLiteral("q") + upper) +
                    ",\"options\":{\"A\":" + json_string(other) +
                    ",\"B\":" + json_string(upper.toLower()) +
                    ",\"C\":\"c\",\"D\":\"d\"},\"correct_answer\":" + json_string(upper) + "}";
        }
        json += "]";
        simdjson::dom::element document;
        ASSERT_FALSE(reader.parse(json, document));
        SubjectLoadReport report;
        const QuestionList list = take_questions(document, report);
        ASSERT_EQ(qsizetype(list.size()), records);
        for (const QuestionItem& q : list)
            ASSERT_EQ(q.correct, "B") << q.question.text().toStdString();
        checked += records;
    }
    EXPECT_GT(checked, 1000000);
}

}  // namespace
}  // namespace quelvo
