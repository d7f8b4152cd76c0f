// The text rules under both reports: WinAnsi conversion, safe file-name parts, time stamps,
// wrapping and the fonts' own metrics.

#include "reports/pdf_document.h"
#include "reports/report_files.h"
#include "reports/text_wrap.h"
#include "reports/winansi.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace quelvo::reports {
namespace {

TEST(WinAnsi, FixedTextsAndNamesComeOutReadable) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"“Champion” — you’ve • €5 é",
         "\x93"
         "Champion\x94 \x97 you\x92ve \x95 \x80"
         "5 \xe9"},
        {"Adéọlá Ṣàngó", "Ad\xe9ol\xe1 S\xe0ng\xf3"},      // Yoruba: dot below dropped, tones kept
        {"ẹ́ ọ̀", "\xe9 \xf2"},                              // the mark WinAnsi can carry stays
        {"Ńkechi Ụzọ", "Nkechi Uzo"},                      // Igbo
        {"Ƙwaƙwalwa ɗan Ɓauchi", "Kwakwalwa dan Bauchi"},  // Hausa hooked letters
        {"o\u0301la", "\xf3la"},                           // decomposed input is recomposed
        {"ﬁle", "file"},                                   // compatibility forms
        {"a\x01"
         "b\tc",
         "ab c"},     // controls dropped, tab as space
        {"李", "?"},  // nothing readable exists
    };
    for (const auto& c : cases)
        EXPECT_EQ(to_winansi(QString::fromUtf8(c.utf8)), std::string(c.bytes)) << c.utf8;
}

TEST(SafeFilePart, KeepsLettersNumbersSpacesUnderscoresHyphens) {
    const struct {
        const char* in;
        const char* fallback;
        const char* out;
    } cases[] = {
        {"Ada O'Neil/2", "Candidate", "Ada ONeil2"},
        {"CBN & Monetary Policy", "Results", "CBN  Monetary Policy"},
        {"  Ada Obi  ", "Candidate", "Ada Obi"},
        {"../../etc/passwd", "Candidate", "etcpasswd"},
        {"..", "Candidate", "Candidate"},
        {"C:\\Users\\x", "Candidate", "CUsersx"},
        {"a\tb\nc\x7f"
         "d",
         "Candidate", "abcd"},
        {"Ngozi Ọkafọ_Ḿ-2", "Candidate", "Ngozi Ọkafọ_Ḿ-2"},
        {"Ƙwaƙwalwa ²", "Candidate", "Ƙwaƙwalwa ²"},
        {"नमस्ते অমিত", "Candidate", "नमस्ते অমিত"},  // vowel signs and viramas stay
        {"Ade\u0301", "Candidate", "Ade\u0301"},  // an accent typed after its letter
        {"\u0301/Ada", "Candidate", "Ada"},       // a mark with no letter before it
        {"N/A", "Results", "NA"},
        {"", "Results", "Results"},
        {" / ", "Results", "Results"},
    };
    for (const auto& c : cases) {
        const QString got = safe_file_part(QString::fromUtf8(c.in), QString::fromUtf8(c.fallback));
        EXPECT_EQ(got, QString::fromUtf8(c.out)) << c.in;
        for (const QChar bad : {u'/', u'\\', u':', u'.'})
            EXPECT_FALSE(got.contains(bad)) << c.in;
    }
}

TEST(ReportFiles, TimestampAndName) {
    const QDateTime when(QDate(2025, 3, 7), QTime(14, 5, 9));
    EXPECT_EQ(report_timestamp(when), QStringLiteral("20250307_140509"));
    EXPECT_EQ(report_file_path(QStringLiteral("/x/Documents"), QStringLiteral("QUELVO_Summary_"),
                               QStringLiteral("Ada Obi"), QStringLiteral("REAL EXAM"), when),
              QStringLiteral("/x/Documents/QUELVO_Summary_Ada Obi_REAL EXAM_20250307_140509.pdf"));
}

// One point per character, so the cases read as character counts.
double char_count(const QString& text) {
    return static_cast<double>(text.size());
}

TEST(WrapText, ParagraphsWordsAndGreedyFill) {
    const struct {
        const char* text;
        bool drop_cr;
        QStringList lines;
    } cases[] = {
        {"", false, {"-"}},
        {"aaa bbb ccc", false, {"aaa bbb", "ccc"}},
        {"aaaa bbbbb", false, {"aaaa bbbbb"}},  // exactly the limit still fits
        {"aaaa bbbbbb", false, {"aaaa", "bbbbbb"}},
        {"a    b\t c", false, {"a b c"}},
        {"averyveryverylongword b", false, {"averyveryverylongword", "b"}},
        {"first\n\nsecond", false, {"first", "", "second"}},
        {"one\n   \ntwo", false, {"one", "", "two"}},
        {"line\n", false, {"line"}},
        {"\n", false, {""}},
        {"a\r\nb", false, {"a", "b"}},
        {"a\rb", false, {"a", "b"}},
        {"a\rb", true, {"ab"}},
        {"a\r\nb", true, {"a", "b"}},
    };
    for (const auto& c : cases) {
        const WrapRule rule{14, 4, c.drop_cr, QStringLiteral("-")};
        EXPECT_EQ(wrap_text(QString::fromUtf8(c.text), rule, char_count), c.lines) << c.text;
    }
}

TEST(PdfDocument, MeasuresWithTheFontsOwnMetrics) {
    PdfDocument doc;
    // Helvetica: H 722, e 556, l 222, o 556, space 278, W 944, r 333, d 556 (thousandths).
    EXPECT_NEAR(doc.text_width("Hello World", PdfFont::Helvetica, 11), 5.167 * 11, 1e-9);
    EXPECT_GT(doc.text_width("Hello World", PdfFont::HelveticaBold, 11),
              doc.text_width("Hello World", PdfFont::Helvetica, 11));
    // The em dash and the bullet are measured as themselves, not as missing glyphs.
    EXPECT_NEAR(doc.text_width(to_winansi(QStringLiteral("—•")), PdfFont::Helvetica, 10),
                (1000 + 350) / 100.0, 1e-9);
    EXPECT_TRUE(doc.ok());
}

}  // namespace
}  // namespace quelvo::reports
