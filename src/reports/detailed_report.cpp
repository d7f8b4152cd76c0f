/*
 * Draws a table of questions, answers and results onto landscape pages and hands the PDF bytes to
 * write_report for saving. Each question is first reduced to plain cell texts and a status by
 * detailed_row, then wrapped, measured and drawn by DetailedWriter. A single y position runs down
 * the page through the whole loop, and a row that does not fit starts a new page with the title
 * and header repeated. Wrapping measures with the same font and size that drawing uses, so the two
 * must be changed together.
 */
#include "reports/detailed_report.h"

#include "reports/pdf_document.h"
#include "reports/report_common.h"
#include "reports/report_files.h"
#include "reports/text_wrap.h"
#include "reports/winansi.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace quelvo::reports {

namespace {

// Points, 72 to the inch, so 11 by 8.5 inches. The origin is at the bottom left: y falls as the
// page fills.
constexpr float PAGE_W = 792, PAGE_H = 612;
constexpr float MARGIN_L = 40, MARGIN_R = 40, MARGIN_T = 60, MARGIN_B = 40;
constexpr float USABLE_W = PAGE_W - MARGIN_L - MARGIN_R;
constexpr float LINE = 14, PAD = 4;
constexpr float TITLE_SIZE = 18, SUBJECT_SIZE = 11, HEADER_SIZE = 11, CELL_SIZE = 10;
constexpr float FOOTER_SIZE = 10;
constexpr float LOGO_W = 85, LOGO_TOP = PAGE_H - 12;
constexpr float HEADER_ROW_H = LINE + 2 * PAD;

// "Your Answer" in the header's bold type needs 68 pt of its column; "Correct" far less.
constexpr std::array<float, 5> COLUMN_W = {180, 80, 62, 270, 120};
constexpr float column_sum() {
    float sum = 0;
    for (const float w : COLUMN_W)
        sum += w;
    return sum;
}
// 180 + 80 + 62 + 270 + 120 = 712 = 792 - 40 - 40. The explanation strip is drawn USABLE_W wide,
// so with another sum its edge would not meet the table's.
static_assert(static_cast<int>(column_sum()) == static_cast<int>(USABLE_W),
              "Column widths must sum to usable width");

const std::array<const char*, 5> HEADERS = {"Question", "Your Answer", "Correct",
                                            "Correct Answer Text", "Status"};

const PdfColor GREY = PdfColor::hex("#616161");
const PdfColor RED = PdfColor::hex("#b71c1c");

PdfColor status_color(AnswerStatus status) {
    switch (status) {
        case AnswerStatus::Correct:
            return TABLE_TEXT;
        case AnswerStatus::Incorrect:
            return RED;
        case AnswerStatus::Unanswered:
            break;
    }
    return GREY;
}

const QString DASH = QStringLiteral("—");

// Holds the report data by reference, so the data must outlive the writer, and owns the document
// that the pages go into.
class DetailedWriter {
  public:
    DetailedWriter(const DetailedReportData& data, QString name, QString subject)
        : data_(data), name_(std::move(name)), subject_(std::move(subject)) {}

    // Pages are added to the one doc_, so a second call on the same writer would append the report
    // again. The two safe_ texts go only into the file's properties; the pages show name_ and
    // subject_.
    std::optional<QByteArray> render(const QString& safe_name, const QString& safe_subject) {
        doc_.set_properties(QString::fromLatin1(REPORT_MAKER),
                            QStringLiteral("Detailed Results - ") + safe_name, safe_subject,
                            QString::fromLatin1(REPORT_MAKER));
        doc_.add_page(PAGE_W, PAGE_H);
        // Drawn before the loop and not in draw_head(), so the logo stands on the first page only.
        // A logo that cannot be loaded is left out and the report goes on.
        if (const auto logo = load_logo(doc_, data_.logo_path, LOGO_W))
            draw_logo(doc_, *logo, PAGE_W - MARGIN_R - LOGO_W, LOGO_TOP, LOGO_W);
        float y = draw_head();

        const MeasureText measure = [this](const QString& t) {
            return text_width(doc_, t, PdfFont::Helvetica, CELL_SIZE);
        };
        for (std::size_t i = 0; i < data_.questions.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            // The answers may be fewer than the questions; a position past their end counts as
            // unanswered.
            const QString answer = i < data_.answers.size() ? data_.answers[i] : QString();
            const DetailedRow row = detailed_row(number, data_.questions[i], answer);
            const std::array<QString, 4> texts = {row.question, row.your_answer, row.correct,
                                                  row.correct_text};
            std::array<QStringList, 4> lines;
            // Starts at 1 so that a row is never lower than one line: 14 + 2 * 4 = 22 points. The
            // tallest of the four wrapped cells sets the height of all five.
            qsizetype count = 1;
            for (std::size_t c = 0; c < texts.size(); ++c) {
                const WrapRule rule{COLUMN_W[c], 2 * PAD, false, DASH};
                lines[c] = wrap_text(texts[c], rule, measure);
                count = std::max(count, lines[c].size());
            }
            const float height = static_cast<float>(count) * LINE + 2 * PAD;
            // The explanation, in italics, fills a strip as wide as the table under the row.
            QStringList note;
            if (!row.explanation.isEmpty()) {
                const MeasureText measure_italic = [this](const QString& t) {
                    return text_width(doc_, t, PdfFont::HelveticaOblique, CELL_SIZE);
                };
                note = wrap_text(row.explanation, WrapRule{USABLE_W, 2 * PAD, false, QString()},
                                 measure_italic);
            }
            const float note_height =
                note.isEmpty() ? 0 : static_cast<float>(note.size()) * LINE + 2 * PAD;
            // The row and its explanation are tested together, so a page break never falls between
            // them. After draw_head() y is 486, which leaves 446 points above the bottom margin.
            if (y - height - note_height < MARGIN_B) {
                doc_.add_page(PAGE_W, PAGE_H);
                y = draw_head();
            }
            // Follows the question number, not the place on the page, so the stripes carry on
            // across page breaks. The explanation below takes the same fill and reads as part of
            // its row.
            const PdfColor fill = number % 2 == 1 ? WHITE : STRIPE_FILL;
            float x = MARGIN_L;
            for (std::size_t c = 0; c < COLUMN_W.size(); ++c) {
                doc_.draw_rect(x, y - height, COLUMN_W[c], height, fill, CELL_BORDER, 0.6f);
                // `lines` has four entries for five columns; the last column is the status, which
                // needs its own fonts and colour.
                if (c < lines.size())
                    draw_lines(lines[c], x + PAD, y);
                else
                    draw_status(row.status, x + PAD, y - PAD - CELL_SIZE);
                x += COLUMN_W[c];
            }
            y -= height;
            if (!note.isEmpty()) {
                doc_.draw_rect(MARGIN_L, y - note_height, USABLE_W, note_height, fill, CELL_BORDER,
                               0.6f);
                draw_lines(note, MARGIN_L + PAD, y, PdfFont::HelveticaOblique);
                y -= note_height;
            }
        }
        // y is below the margin only after a row taller than the space under the header; the
        // footer then gets a page of its own.
        if (y < MARGIN_B)
            doc_.add_page(PAGE_W, PAGE_H);
        // The baseline is at 30, under the bottom margin of 40, so the footer stays clear of a
        // table that ends at the margin. It is drawn once, on the last page.
        draw_text(doc_, MARGIN_L, MARGIN_B - 10, QString::fromLatin1(FOOTER_TEXT),
                  PdfFont::HelveticaOblique, FOOTER_SIZE, BLACK);
        // Gives nothing if the document recorded an error during any of the drawing above.
        return doc_.bytes();
    }

  private:
    // Title, subject line and header row; gives the top of the first question row.
    float draw_head() {
        // From here down: title at 552, subject at 532, header row from 508 to 486.
        const float title_y = PAGE_H - MARGIN_T;
        draw_centred(doc_, PAGE_W, title_y, QStringLiteral("Detailed Results for ") + name_,
                     PdfFont::HelveticaBold, TITLE_SIZE, BLACK);
        const float subject_y = title_y - 20;
        draw_centred(doc_, PAGE_W, subject_y, QStringLiteral("Subject: ") + subject_,
                     PdfFont::Helvetica, SUBJECT_SIZE, BLACK);
        const float top = subject_y - 24;
        float x = MARGIN_L;
        for (std::size_t c = 0; c < COLUMN_W.size(); ++c) {
            doc_.draw_rect(x, top - HEADER_ROW_H, COLUMN_W[c], HEADER_ROW_H, HEADER_FILL,
                           CELL_BORDER, 0.6f);
            // Centres the 11-point type in its 14-point line: 4 + 1.5 + 11 puts the baseline 16.5
            // points below the top of the 22-point row.
            doc_.draw_text(x + PAD, top - (PAD + (LINE - HEADER_SIZE) / 2 + HEADER_SIZE),
                           HEADERS[c], PdfFont::HelveticaBold, HEADER_SIZE, HEADER_TEXT);
            x += COLUMN_W[c];
        }
        return top - HEADER_ROW_H;
    }

    void draw_lines(const QStringList& lines, float x, float top,
                    PdfFont font = PdfFont::Helvetica) {
        float baseline = top - PAD - CELL_SIZE;
        for (const QString& line : lines) {
            draw_text(doc_, x, baseline, line, font, CELL_SIZE, TABLE_TEXT);
            baseline -= LINE;
        }
    }

    // The check mark and the cross come from ZapfDingbats, the words from Helvetica.
    void draw_status(AnswerStatus status, float x, float baseline) {
        const PdfColor color = status_color(status);
        // The dash exists in Helvetica's encoding, so this text is drawn in one piece, unlike the
        // two with marks.
        if (status == AnswerStatus::Unanswered) {
            draw_text(doc_, x, baseline, status_text(status), PdfFont::Helvetica, CELL_SIZE, color);
            return;
        }
        const char* mark = status == AnswerStatus::Correct ? "\x33" : "\x37";
        doc_.draw_text(x, baseline, mark, PdfFont::ZapfDingbats, CELL_SIZE, color);
        const float after =
            x + static_cast<float>(doc_.text_width(mark, PdfFont::ZapfDingbats, CELL_SIZE));
        // Drops just the mark and keeps the space as the gap after it. This relies on
        // status_text() starting with a mark that is a single QChar.
        const QString words = status_text(status).mid(1);  // " Correct", " Incorrect"
        draw_text(doc_, after, baseline, words, PdfFont::Helvetica, CELL_SIZE, color);
    }

    const DetailedReportData& data_;
    QString name_;
    QString subject_;
    PdfDocument doc_;
};

}  // namespace

QString status_text(AnswerStatus status) {
    switch (status) {
        case AnswerStatus::Correct:
            return QStringLiteral("✓ Correct");
        case AnswerStatus::Incorrect:
            return QStringLiteral("✗ Incorrect");
        case AnswerStatus::Unanswered:
            break;
    }
    return QStringLiteral("— Unanswered");
}

// Works out a row's texts and status without any drawing. Both letters are trimmed and upper-cased
// before they are compared, so " b " matches "B".
DetailedRow detailed_row(int number, const QuestionItem& item, const QString& answer) {
    DetailedRow row;
    row.question = QString::number(number) + QStringLiteral(". ") + item.question;
    const QString given = answer.trimmed().toUpper();
    const QString correct = item.correct.trimmed().toUpper();
    row.your_answer = given.isEmpty() ? DASH : given;
    row.correct = correct.isEmpty() ? DASH : correct;
    QString option;
    // Only a single letter from A to D is looked up. A key such as "AC" or an empty one leaves
    // `option` empty, and the cell shows a dash.
    if (correct.size() == 1 && correct.at(0) >= u'A' && correct.at(0) <= u'D')
        option = item.option(correct.at(0));
    row.correct_text = option.isEmpty() ? DASH : option;
    row.explanation = item.explanation.trimmed();
    // Tested first, so a blank answer to a question with a blank key is unanswered and not
    // correct. The comparison uses the letters themselves, not the dashes put in the cells.
    if (given.isEmpty())
        row.status = AnswerStatus::Unanswered;
    else
        row.status = given == correct ? AnswerStatus::Correct : AnswerStatus::Incorrect;
    return row;
}

std::optional<QString> write_detailed_report(const DetailedReportData& data) {
    QString name = data.student_name.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Candidate");
    QString subject = data.subject.trimmed();
    if (subject.isEmpty())
        subject = QStringLiteral("Results");
    DetailedWriter writer(data, name, subject);
    // The bound callable holds a plain pointer to the local writer, so it must not be kept beyond
    // this function.
    return write_report(data.folder, QStringLiteral("QUELVO_Detailed_"), name, subject,
                        data.timestamp, std::bind_front(&DetailedWriter::render, &writer));
}

}  // namespace quelvo::reports
