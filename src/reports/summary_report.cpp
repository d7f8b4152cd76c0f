/*
 * Lays out an exam result as a two-column table and saves it as a PDF. write_summary_report fills
 * in missing names and hands SummaryWriter::render to write_report, which calls it with the
 * file-safe names and writes the bytes it returns. Rendering builds the rows as text, wraps each
 * cell to its column, and moves down the page, starting another with the same head when a row does
 * not fit. The advice row appears only for the simulation exam.
 */
#include "reports/summary_report.h"

#include "bank/exam_names.h"
#include "reports/pdf_document.h"
#include "reports/report_common.h"
#include "reports/report_files.h"
#include "reports/text_wrap.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace quelvo::reports {

namespace {

// All lengths are in points, with y growing upwards from the bottom of the page. The table is 612
// - 50 - 50 = 512 wide, which leaves 342 for the value column.
constexpr float PAGE_W = 612, PAGE_H = 792;
constexpr float MARGIN_L = 50, MARGIN_R = 50, MARGIN_T = 55, MARGIN_B = 45;
constexpr float USABLE_W = PAGE_W - MARGIN_L - MARGIN_R;
constexpr float LABEL_W = 170, VALUE_W = USABLE_W - LABEL_W;
constexpr float LINE = 14, PAD_X = 6, PAD_Y = 5;
constexpr float TEXT_SIZE = 11, TITLE_SIZE = 16, FOOTER_SIZE = 10;
constexpr float BAR_H = 18;
constexpr float LOGO_W = 70, LOGO_TOP = PAGE_H - 12;
const PdfColor FOOTER_GREY = PdfColor::hex("#808080");

class SummaryWriter {
  public:
    // The data is kept by reference, so it must outlive the writer; the two names are the writer's
    // own copies.
    SummaryWriter(const SummaryReportData& data, QString name, QString subject)
        : data_(data), name_(std::move(name)), subject_(std::move(subject)) {}

    // Meant to run once per writer, since it adds pages to the writer's single document. The safe
    // names go only into the document properties; the pages show the names given to the
    // constructor.
    std::optional<QByteArray> render(const QString& safe_name, const QString& safe_subject) {
        doc_.set_properties(QString::fromLatin1(REPORT_MAKER),
                            QStringLiteral("Result Summary - ") + safe_name, safe_subject,
                            QString::fromLatin1(REPORT_MAKER));
        // Loaded before the first new_page, which draws it, and reused on later pages. Without a
        // usable logo the report is still made.
        logo_ = load_logo(doc_, data_.logo_path, LOGO_W);
        float y = new_page();
        const auto rows = table_rows();
        // Both cells lose 6 points on each side, so labels wrap at 158 points and values at 330.
        const WrapRule rule{LABEL_W, 2 * PAD_X, true, QString()};
        WrapRule value_rule = rule;
        value_rule.column_width = VALUE_W;
        // Must use the same font and size as draw_lines, or the wrapped lines would not match
        // their column.
        const MeasureText measure = [this](const QString& t) {
            return text_width(doc_, t, PdfFont::Helvetica, TEXT_SIZE);
        };
        int number = 0;
        for (const auto& [label, value] : rows) {
            ++number;
            const QStringList label_lines = wrap_text(label, rule, measure);
            const QStringList value_lines = wrap_text(value, value_rule, measure);
            // The taller cell sets the height of both, so their borders line up. Three lines give
            // 3 * 14 + 2 * 5 = 52 points.
            const auto count = std::max<qsizetype>({label_lines.size(), value_lines.size(), 1});
            const float height = static_cast<float>(count) * LINE + 2 * PAD_Y;
            // Checked before anything of the row is drawn, so a row that does not fit moves to the
            // next page as a whole.
            if (y - height < MARGIN_B)
                y = new_page();
            // The number runs on across pages, so the stripes keep alternating after a page break.
            const PdfColor fill = number % 2 == 1 ? WHITE : STRIPE_FILL;
            // The rectangle starts at its lower edge, hence y - height, while y stays the row's
            // top.
            doc_.draw_rect(MARGIN_L, y - height, LABEL_W, height, fill, CELL_BORDER, 0.6f);
            doc_.draw_rect(MARGIN_L + LABEL_W, y - height, VALUE_W, height, fill, CELL_BORDER,
                           0.6f);
            draw_lines(label_lines, MARGIN_L + PAD_X, y);
            draw_lines(value_lines, MARGIN_L + LABEL_W + PAD_X, y);
            y -= height;
        }
        // Drawn after the last row, so it appears on the final page only, below the bottom margin
        // that the rows keep to.
        draw_text(doc_, MARGIN_L, MARGIN_B - 10, QString::fromLatin1(FOOTER_TEXT),
                  PdfFont::HelveticaOblique, FOOTER_SIZE, FOOTER_GREY);
        return doc_.bytes();
    }

  private:
    // Draws the page head on a new page and gives the top of the first row under it.
    float new_page() {
        doc_.add_page(PAGE_W, PAGE_H);
        if (logo_)
            draw_logo(doc_, *logo_, PAGE_W - MARGIN_R - LOGO_W, LOGO_TOP, LOGO_W);
        // Going down from here: title baseline at 737, subject at 719, the bar from 701 to 683,
        // and the first row's top at 677.
        const float title_y = PAGE_H - MARGIN_T;
        draw_centred(doc_, PAGE_W, title_y, QStringLiteral("Exam Summary for ") + name_,
                     PdfFont::HelveticaBold, TITLE_SIZE, BLACK);
        const float subject_y = title_y - 18;
        draw_centred(doc_, PAGE_W, subject_y, QStringLiteral("Subject: ") + subject_,
                     PdfFont::Helvetica, TEXT_SIZE, BLACK);
        const float bar_top = subject_y - 18;
        doc_.draw_rect(MARGIN_L, bar_top - BAR_H, USABLE_W, BAR_H, HEADER_FILL, CELL_BORDER, 1);
        draw_text(doc_, MARGIN_L + PAD_X, bar_top - 13, QStringLiteral("RESULT SUMMARY TABLE"),
                  PdfFont::HelveticaBold, TEXT_SIZE, HEADER_TEXT);
        return bar_top - BAR_H - 6;
    }

    void draw_lines(const QStringList& lines, float x, float top) {
        // The first baseline lies one text size below the top padding: 16 points under the row's
        // top.
        float baseline = top - PAD_Y - TEXT_SIZE;
        for (const QString& line : lines) {
            draw_text(doc_, x, baseline, line, PdfFont::Helvetica, TEXT_SIZE, TABLE_TEXT);
            baseline -= LINE;
        }
    }

    std::vector<std::pair<QString, QString>> table_rows() const {
        const double score = report_score(data_.figures.score);
        std::vector<std::pair<QString, QString>> rows = {
            {QStringLiteral("Name of Candidate:"), name_},
            {QStringLiteral("Subject Attempted:"), subject_},
            {QStringLiteral("Total Questions:"), QString::number(data_.figures.total)},
            {QStringLiteral("Attempted:"), QString::number(data_.figures.attempted)},
            {QStringLiteral("Correct:"), QString::number(data_.figures.correct)},
            {QStringLiteral("Wrong:"), QString::number(data_.figures.wrong)},
            {QStringLiteral("Score (%):"), QString::number(score, 'f', 2)},
        };
        // An exact comparison with the subject as given; a different spelling or case gets no
        // advice row.
        if (subject_ == SIMULATION_EXAM) {
            const QString advice = simulation_advice(data_.weakest_subjects);
            if (!advice.isEmpty())
                rows.emplace_back(QStringLiteral("Simulation Advice:"), advice);
        }
        // The double line break becomes an empty line in the cell, setting the mentor's name apart
        // from the comment.
        rows.emplace_back(
            QStringLiteral("Mentor's Comment:"),
            data_.mentor_comment + QStringLiteral("\n\nMentor: ") + data_.mentor_name);
        rows.emplace_back(QStringLiteral("Share Result:"),
                          QStringLiteral("Are you happy with your progress? Share your result "
                                         "with me on WhatsApp - ") +
                              data_.mentor_contact);
        return rows;
    }

    const SummaryReportData& data_;
    QString name_;
    QString subject_;
    PdfDocument doc_;
    std::optional<PdfImage> logo_;
};

}  // namespace

// Not-a-number needs its own test, because std::clamp would return it unchanged.
double report_score(double score) {
    if (std::isnan(score))
        return 0.0;
    return std::clamp(score, 0.0, 100.0);
}

// Names are compared after trimming and keep their first-seen order, so "Physics" and " Physics "
// count as one.
QString simulation_advice(const QStringList& weakest_subjects) {
    QStringList subjects;
    for (const QString& raw : weakest_subjects) {
        const QString subject = raw.trimmed();
        if (!subject.isEmpty() && !subjects.contains(subject))
            subjects << subject;
    }
    if (subjects.isEmpty())
        return {};
    QStringList lines{QStringLiteral("Based on your Simulation Exam, focus more on:")};
    // Two subjects share a line and an odd last one stands alone: three give "• A   |   • B" and
    // then "• C". In the table, wrap_text reduces the wide gaps to single spaces.
    for (qsizetype i = 0; i < subjects.size(); i += 2) {
        if (i + 1 < subjects.size())
            lines << QStringLiteral("• ") + subjects[i] + QStringLiteral("   |   • ") +
                         subjects[i + 1];
        else
            lines << QStringLiteral("• ") + subjects[i];
    }
    // wrap_text starts a new line in the cell at each of these breaks.
    return lines.join(u'\n');
}

std::optional<QString> write_summary_report(const SummaryReportData& data) {
    // These fallbacks show on the page too. In the file name safe_file_part drops the slash, so
    // "N/A" becomes "NA".
    const QString name =
        data.student_name.isEmpty() ? QStringLiteral("Candidate") : data.student_name;
    const QString subject = data.subject.isEmpty() ? QStringLiteral("N/A") : data.subject;
    SummaryWriter writer(data, name, subject);
    // The callback holds a bare pointer to the local writer, which is sound because write_report
    // calls it before returning and does not keep it.
    return write_report(data.folder, QStringLiteral("QUELVO_Summary_"), name, subject,
                        data.timestamp, std::bind_front(&SummaryWriter::render, &writer));
}

}  // namespace quelvo::reports
