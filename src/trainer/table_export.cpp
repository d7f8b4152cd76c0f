/*
 * Turns an ExportTable into bytes, either as CSV text or as a PDF. The CSV side is a single pass
 * that writes each row as it comes. The PDF side works in stages: TableWriter shares the page
 * width among the columns, wraps the cells, which fixes each row's height, splits the rows into
 * pages by those heights, and only then draws. The stages can't be swapped, because the pages need
 * the heights and the first foot already needs the page count.
 */
#include "trainer/table_export.h"

#include "reports/pdf_document.h"
#include "reports/report_common.h"
#include "reports/text_wrap.h"

#include <algorithm>
#include <numeric>

namespace quelvo {

namespace {

// Gives one cell as a finished CSV field. A number keeps its leading minus, so -0.12 stays -0.12,
// while the same characters in a text cell become "'-0.12" in quotes.
QString csv_field(QString text, bool number) {
    // The guard runs before the test for quoting, and the apostrophe is on that test's list, so a
    // guarded field is also a quoted one. The check for empty text must come before front(), which
    // needs a character.
    if (!number && !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (text.contains(QLatin1Char('"')) || text.contains(QLatin1Char(',')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
        text.contains(QLatin1Char('\''))) {
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled too: say "hi" becomes "say ""hi""".
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

}  // namespace

QByteArray table_csv(const ExportTable& table) {
    QByteArray out("\xEF\xBB\xBF");
    QStringList heads;
    for (const ExportColumn& c : table.columns)
        heads << csv_field(c.head, false);
    out += heads.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (const QStringList& row : table.rows) {
        QStringList fields;
        // A row longer than the column list is still written in full, its extra cells as guarded
        // text. A shorter row simply gives fewer fields.
        for (qsizetype i = 0; i < row.size(); ++i)
            fields << csv_field(row[i], i < static_cast<qsizetype>(table.columns.size()) &&
                                            table.columns[i].number);
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}

namespace {

using namespace reports;

constexpr float PAGE_W = 842, PAGE_H = 595;  // A4 landscape
// 842 less two margins of 36 leaves 770 for the columns together.
constexpr float MARGIN = 36, USABLE_W = PAGE_W - 2 * MARGIN;
constexpr float TEXT_SIZE = 8, LINE = 10, PAD_X = 3, PAD_Y = 3;
constexpr float TITLE_SIZE = 14, FOOT_SIZE = 8;
// Heights count upwards from the page's foot, so the table runs from 519 down to 52. A one-line
// row is 16 high, so under a one-line head 28 such rows fit.
constexpr float TABLE_TOP = PAGE_H - MARGIN - 40, TABLE_BOTTOM = MARGIN + 16;
const PdfColor FOOT_GREY = PdfColor::hex("#606060");

// A table row ready to draw: one entry in cells for each column of the table, however many cells
// the source row had.
struct Row {
    std::vector<QStringList> cells;  // wrapped lines per column
    float height = 0;
};

// Lays out and draws one table. It keeps a reference to the table, which must outlive it, and
// render() adds its pages to the one document held here, so each writer is for a single render.
class TableWriter {
  public:
    TableWriter(const ExportTable& table, const QDateTime& printed)
        : table_(table), printed_(printed) {
        const float total =
            std::accumulate(table.columns.begin(), table.columns.end(), 0.0f,
                            [](float sum, const ExportColumn& c) { return sum + c.width; });
        // Widths are relative: columns of 3 and 1 get 577.5 and 192.5 of the 770. A total of zero
        // gives zero widths instead of a division by zero.
        for (const ExportColumn& c : table.columns)
            widths_.push_back(total > 0 ? USABLE_W * c.width / total : 0);
    }

    std::optional<QByteArray> render() {
        doc_.set_properties(QString::fromLatin1(REPORT_MAKER), table_.title, table_.subtitle,
                            QString::fromLatin1(REPORT_MAKER));
        QStringList heads;
        for (const ExportColumn& c : table_.columns)
            heads << c.head;
        // The head is laid out once, in the bold font it is drawn in, and the same Row is used
        // again on each page.
        const Row head = layout(heads, PdfFont::HelveticaBold);
        std::vector<Row> rows;
        for (const QStringList& cells : table_.rows)
            rows.push_back(layout(cells, PdfFont::Helvetica));

        // Pages first, so that every foot can name the number of pages.
        std::vector<std::pair<std::size_t, std::size_t>> pages;  // [first, end) rows
        std::size_t first = 0;
        // The test for no pages yet gives a table without rows one page, holding just the head.
        while (first < rows.size() || pages.empty()) {
            float y = TABLE_TOP - head.height;
            // Taking the first row whatever its height keeps the loop moving; otherwise a row that
            // never fits would yield empty pages without end.
            std::size_t end = first;
            // A row taller than a page gets a page of its own and is cut at the foot.
            while (end < rows.size() && (y - rows[end].height >= TABLE_BOTTOM || end == first)) {
                y -= rows[end].height;
                ++end;
            }
            pages.push_back({first, end});
            first = end;
            if (first >= rows.size())
                break;
        }
        for (std::size_t p = 0; p < pages.size(); ++p) {
            start_page(static_cast<int>(p) + 1, static_cast<int>(pages.size()));
            float y = draw_row(head, TABLE_TOP, HEADER_FILL, PdfFont::HelveticaBold);
            // The stripe follows the row's index in the whole table, so the pattern runs on across
            // a page break.
            for (std::size_t r = pages[p].first; r < pages[p].second; ++r)
                y = draw_row(rows[r], y, r % 2 ? STRIPE_FILL : WHITE, PdfFont::Helvetica);
        }
        return doc_.bytes();
    }

  private:
    // Wraps each column's text and takes the row's height from the longest cell: three lines give
    // 3 * 10 + 6 = 36. Missing cells count as empty and surplus ones are dropped.
    Row layout(const QStringList& cells, PdfFont font) {
        Row row;
        int lines = 1;
        for (std::size_t c = 0; c < widths_.size(); ++c) {
            const QString text = static_cast<qsizetype>(c) < cells.size() ? cells[c] : QString();
            const WrapRule rule{widths_[c], 2 * PAD_X, true, QString()};
            QStringList wrapped = wrap_text(text, rule, [&](const QString& t) {
                return reports::text_width(doc_, t, font, TEXT_SIZE);
            });
            lines = std::max(lines, static_cast<int>(wrapped.size()));
            row.cells.push_back(wrapped);
        }
        row.height = static_cast<float>(lines) * LINE + 2 * PAD_Y;
        return row;
    }

    // Draws one row with its top edge at the given height and returns its bottom edge, which the
    // caller passes in as the next row's top.
    float draw_row(const Row& row, float top, PdfColor fill, PdfFont font) {
        const float height = std::min(row.height, top - TABLE_BOTTOM);
        float x = MARGIN;
        for (std::size_t c = 0; c < widths_.size(); ++c) {
            doc_.draw_rect(x, top - height, widths_[c], height, fill, CELL_BORDER, 0.5f);
            float baseline = top - PAD_Y - TEXT_SIZE;
            for (const QString& line : row.cells[c]) {
                // Lines that would run past a cut cell's bottom are left out. In an uncut row the
                // last baseline lies 3 above this limit, so nothing is lost there.
                if (baseline < top - height + PAD_Y - 1)
                    break;
                draw_text(doc_, x + PAD_X, baseline, line, font, TEXT_SIZE, BLACK);
                baseline -= LINE;
            }
            x += widths_[c];
        }
        return top - height;
    }

    void start_page(int number, int count) {
        doc_.add_page(PAGE_W, PAGE_H);
        draw_text(doc_, MARGIN, PAGE_H - MARGIN - TITLE_SIZE, table_.title, PdfFont::HelveticaBold,
                  TITLE_SIZE, BLACK);
        const QString date = printed_.toString(QStringLiteral("d MMMM yyyy, HH:mm"));
        // The date ends at the right margin, so its width is measured in the same font and size as
        // it is drawn.
        draw_text(doc_,
                  PAGE_W - MARGIN -
                      static_cast<float>(
                          reports::text_width(doc_, date, PdfFont::Helvetica, TEXT_SIZE + 1)),
                  PAGE_H - MARGIN - TITLE_SIZE, date, PdfFont::Helvetica, TEXT_SIZE + 1, BLACK);
        draw_text(doc_, MARGIN, PAGE_H - MARGIN - TITLE_SIZE - 16, table_.subtitle,
                  PdfFont::Helvetica, TEXT_SIZE + 1, BLACK);
        draw_centred(doc_, PAGE_W, MARGIN, QStringLiteral("Page %1 of %2").arg(number).arg(count),
                     PdfFont::Helvetica, FOOT_SIZE, FOOT_GREY);
    }

    const ExportTable& table_;
    QDateTime printed_;
    std::vector<float> widths_;
    PdfDocument doc_;
};

}  // namespace

std::optional<QByteArray> table_pdf(const ExportTable& table, const QDateTime& printed) {
    return TableWriter(table, printed).render();
}

}  // namespace quelvo
