/*
 * Checks exported tables at three stages: the exact bytes of a CSV, the text read back from a
 * finished PDF, and the cells of the items table before it is written. The PDF goes through a
 * temporary file because the reader functions take a path.
 */
#include "trainer/table_export.h"
#include "trainer/trainer_tables.h"

#include "tests/unit/reports/pdf_reader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using reports::testing::pdf_page_text;
using reports::testing::pdf_pages;
using reports::testing::pdf_text;

TEST(TableExport, CsvIsUtf8WithBomQuotedAndFormulaSafe) {
    ExportTable table;
    // The second column differs from the first in its two extra settings and holds the figures,
    // one of them negative.
    table.columns = {{QStringLiteral("Student")}, {QStringLiteral("Point-biserial"), 1, true}};
    table.rows = {{QString::fromUtf8("Zoë Bello"), QStringLiteral("-0.12")},
                  {QStringLiteral("Okafor, \"Chidi\""), QStringLiteral("0.40")},
                  {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("—")},
                  {QStringLiteral("two\nlines"), QString()}};
    // Only cells with a comma, a quote or a line break are put in quotes, and their own quotes are
    // doubled. The cell that starts with "=" gets an apostrophe in front, so a spreadsheet shows
    // it as text, while -0.12 keeps its plain minus sign. A null string becomes an empty field.
    EXPECT_EQ(table_csv(table), QByteArray("\xEF\xBB\xBF"
                                           "Student,Point-biserial\r\n"
                                           "Zo\xC3\xAB Bello,-0.12\r\n"
                                           "\"Okafor, \"\"Chidi\"\"\",0.40\r\n"
                                           "\"'=HYPERLINK(\"\"x\"\")\",\xE2\x80\x94\r\n"
                                           "\"two\nlines\",\r\n"));
}

TEST(TableExport, PdfHasDateAndPageNumbersOnEveryPage) {
    CohortFilter filter;
    filter.exam_key = QStringLiteral("Law");
    std::vector<CohortRow> rows;
    // 130 rows are enough to fill at least three pages, and the three-digit numbers give every
    // student a name that is not the beginning of another's.
    for (int i = 0; i < 130; ++i)
        rows.push_back({QStringLiteral("Student %1").arg(i, 3, 10, QLatin1Char('0')),
                        QStringLiteral("Law"), 2, 40 + i % 50, 30 + i % 60,
                        QDateTime(QDate(2026, 12, 1), QTime(9, 15))});
    const std::optional<QByteArray> pdf =
        table_pdf(cohort_table(rows, filter), QDateTime(QDate(2026, 12, 21), QTime(14, 5)));
    ASSERT_TRUE(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cohort.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*pdf);
    // Closing writes out what is still buffered; before that the reader could find a shortened
    // file.
    file.close();

    const int pages = pdf_pages(path);
    ASSERT_GE(pages, 3);
    for (int p = 1; p <= pages; ++p) {
        const QString text = pdf_page_text(path, p);
        SCOPED_TRACE(p);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(p).arg(pages)));
        EXPECT_TRUE(text.contains(QStringLiteral("21 December 2026, 14:05")));
        // Only the exam is set in the filter, so the date and the PC appear as "All".
        EXPECT_TRUE(text.contains(QString::fromUtf8("All dates · Law · All PCs")));
        EXPECT_TRUE(text.contains(QStringLiteral("Best result")));  // the heads on every page
    }
    const QString all = pdf_text(path);
    for (const char* cell : {"Student 000", "Student 129", "2026-12-01 09:15"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(cell))) << cell;
    // Students 000 to 099 contain "Student 0" and 100 to 129 do not, so the count is exactly 100.
    // A row repeated or dropped at a page break among them would change it.
    EXPECT_EQ(all.count(QStringLiteral("Student 0")), 100);  // no row lost or doubled
}

TEST(TableExport, ItemsTableCarriesTextsFiguresAndReasons) {
    // 0.125 is exact in binary and lies midway between two hundredths, so the expected 0.13 fixes
    // that such a tie is rounded up. The key counts from 0, so 1 becomes "B", and the figure
    // without a value becomes a dash.
    ItemFigures f;
    f.item = "abc";
    f.key = 1;
    f.answers = 120;
    f.facility = 0.125;
    f.point_biserial = -0.2049;
    f.upper_lower = std::nullopt;
    f.shares = {0.5, 0.125, 0.25, 0.0};
    f.no_answer_share = 0.125;
    f.flags = {ItemFlag::key_may_be_wrong, ItemFlag::too_hard};
    QHash<QString, ItemText> texts;
    texts[QStringLiteral("abc")] = {
        QStringLiteral("2 + 2 = ?"),
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("22"), QStringLiteral("0")}};
    const ExportTable csv = items_table(QStringLiteral("Maths"), {f}, texts, ItemsForm::csv);
    ASSERT_EQ(csv.rows.size(), 1u);
    EXPECT_EQ(csv.rows[0].join(QLatin1Char('|')),
              QString::fromUtf8("abc|2 + 2 = ?|4|5|22|0|B|120|0.13|-0.20|—|0.50|0.13|0.25|0.00|"
                                "0.13|key may be wrong; too hard"));
    // A row with more or fewer cells than there are columns would shift figures under the wrong
    // heads, so both forms are checked for it.
    EXPECT_EQ(csv.columns.size(), static_cast<std::size_t>(csv.rows[0].size()));
    // No texts are passed here, so the item is not found and its first cell says so instead of
    // staying empty.
    const ExportTable pdf = items_table(QStringLiteral("Maths"), {f}, {}, ItemsForm::pdf);
    EXPECT_EQ(pdf.rows[0][0], QStringLiteral("(not in this bank)"));
    EXPECT_EQ(pdf.columns.size(), static_cast<std::size_t>(pdf.rows[0].size()));
}

}  // namespace
}  // namespace quelvo
