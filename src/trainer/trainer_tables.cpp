/*
 * Turns cohort rows and item figures into ExportTables of ready-made strings, which table_csv() or
 * table_pdf() can then write. A cell belongs to its column only by position, so the order in which
 * a row is filled must match the order of the column list. Item rows take their wording from the
 * hash that item_texts() builds, joined by the question's identity.
 */
#include "trainer/trainer_tables.h"

#include "records/question_records.h"

namespace quelvo {

// Two questions with the same identity share one entry, and the later one's text and options
// replace the earlier one's.
QHash<QString, ItemText> item_texts(const QuestionList& questions) {
    QHash<QString, ItemText> texts;
    for (const QuestionItem& q : questions) {
        ItemText& t = texts[question_identity(q)];
        t.question = q.question.text();
        for (int o = 0; o < 4; ++o)
            t.options[o] = q.options[o].text();
    }
    return texts;
}

// The dash keeps a missing figure apart from a real 0.00. QString::number() ignores the user's
// locale, so the decimal sign is a point, as in 0.46 for 0.456.
QString figure_text(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("—");
}

// An invalid date leaves that end of the range open, and an empty exam or PC stands for no
// restriction.
QString filter_text(const CohortFilter& filter) {
    // The case with both ends is tested first, since either of the later branches would also match
    // it and drop one of the dates.
    QString dates = QStringLiteral("All dates");
    if (filter.from.isValid() && filter.to.isValid())
        dates = filter.from.toString(Qt::ISODate) + QStringLiteral(" to ") +
                filter.to.toString(Qt::ISODate);
    else if (filter.from.isValid())
        dates = QStringLiteral("From ") + filter.from.toString(Qt::ISODate);
    else if (filter.to.isValid())
        dates = QStringLiteral("Up to ") + filter.to.toString(Qt::ISODate);
    const QString exam = filter.exam_key.isEmpty() ? QStringLiteral("All exams") : filter.exam_key;
    const QString pc = filter.pc.isEmpty() ? QStringLiteral("All PCs") : filter.pc;
    return dates + QStringLiteral(" · ") + exam + QStringLiteral(" · ") + pc;
}

namespace {

// Both result columns of the cohort go through here, so best and last are held to the same pass
// mark.
QString result_text(int score) {
    return passed(score) ? QStringLiteral("pass") : QStringLiteral("fail");
}

// Shares stay fractions and are not turned into percent: a third is written 0.33.
QString share_text(double share) {
    return QString::number(share, 'f', 2);
}

// 0 to 3 become A to D. An index outside that range gives an empty text, which leaves the key cell
// blank.
QString letter(int option) {
    return option >= 0 && option < 4 ? QString(QChar(u'A' + option)) : QString();
}

}  // namespace

// Makes one table row for each cohort row, in the order given.
ExportTable cohort_table(const std::vector<CohortRow>& rows, const CohortFilter& filter) {
    ExportTable table;
    table.title = QStringLiteral("Cohort");
    table.subtitle = filter_text(filter);
    // A column without a third value is text and gets the CSV guard. The widths add up to 13, so
    // in the PDF the student column takes 3/13 of the usable width.
    table.columns = {{QStringLiteral("Student"), 3},        {QStringLiteral("Exam"), 3},
                     {QStringLiteral("Attempts"), 1, true}, {QStringLiteral("Best %"), 1, true},
                     {QStringLiteral("Best result"), 1},    {QStringLiteral("Last %"), 1, true},
                     {QStringLiteral("Last result"), 1},    {QStringLiteral("Last taken"), 2}};
    // Each pass or fail is worked out from the very score printed before it. The time is written
    // year first, so that sorting it as text gives the order in time.
    for (const CohortRow& r : rows)
        table.rows.push_back({r.student, r.exam_key, QString::number(r.attempts),
                              QString::number(r.best), result_text(r.best), QString::number(r.last),
                              result_text(r.last),
                              r.last_taken.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
    return table;
}

// The form decides only the leading columns, up to the key; the figures after it are the same for
// CSV and PDF. Items keep the order they come in.
ExportTable items_table(const QString& subject, const std::vector<ItemFigures>& items,
                        const QHash<QString, ItemText>& texts, ItemsForm form) {
    ExportTable table;
    table.title = QStringLiteral("Item analysis");
    table.subtitle = QStringLiteral("Subject: ") + subject;
    const bool csv = form == ItemsForm::csv;
    // Both lists end with the key, so the code that fills the rest of the row needn't know the
    // form. The CSV has seven columns up to there, the PDF two.
    if (csv)
        table.columns = {{QStringLiteral("Question id"), 2}, {QStringLiteral("Question"), 4},
                         {QStringLiteral("A"), 2},           {QStringLiteral("B"), 2},
                         {QStringLiteral("C"), 2},           {QStringLiteral("D"), 2},
                         {QStringLiteral("Key"), 1}};
    else
        table.columns = {{QStringLiteral("Question"), 9}, {QStringLiteral("Key"), 0.6f}};
    // The figures are marked as numbers because a discrimination figure can be negative, and as
    // text its minus sign would earn it an apostrophe in the CSV.
    table.columns.insert(table.columns.end(), {{QStringLiteral("Answers"), 1.1f, true},
                                               {QStringLiteral("Facility"), 1, true},
                                               {QStringLiteral("Point-biserial"), 1.6f, true},
                                               {QStringLiteral("Upper–lower 27 %"), 1.6f, true},
                                               {QStringLiteral("Share A"), 0.9f, true},
                                               {QStringLiteral("Share B"), 0.9f, true},
                                               {QStringLiteral("Share C"), 0.9f, true},
                                               {QStringLiteral("Share D"), 0.9f, true},
                                               {QStringLiteral("No answer"), 0.9f, true},
                                               {QStringLiteral("Flags"), 2.5f}});
    for (const ItemFigures& f : items) {
        const QString id = QString::fromStdString(f.item);
        // value() returns an empty ItemText for an unknown identity. The row then says that the
        // question is not in this bank, but still carries its figures.
        const ItemText text = texts.value(id);
        const QString question =
            text.question.isEmpty() ? QStringLiteral("(not in this bank)") : text.question;
        QStringList row;
        if (csv) {
            row << id << question << text.options[0] << text.options[1] << text.options[2]
                << text.options[3];
        } else {
            QString cell = question;
            // An empty option is skipped without moving the letters of the others: if B is empty,
            // the cell lists A, C and D.
            for (int o = 0; o < 4; ++o)
                if (!text.options[o].isEmpty())
                    cell +=
                        QStringLiteral("\n") + letter(o) + QStringLiteral(". ") + text.options[o];
            row << cell;
        }
        row << letter(f.key) << QString::number(f.answers) << share_text(f.facility)
            << figure_text(f.point_biserial) << figure_text(f.upper_lower);
        // There must be exactly four shares, one for each share column, or the cells after them
        // would slip under the wrong heads.
        for (double s : f.shares)
            row << share_text(s);
        row << share_text(f.no_answer_share) << QString::fromUtf8(flag_reasons(f.flags).c_str());
        table.rows.push_back(row);
    }
    return table;
}

}  // namespace quelvo
