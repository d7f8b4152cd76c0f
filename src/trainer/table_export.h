#pragma once

// A trainer's view as a table, written as CSV (UTF-8 with a byte-order mark, so that
// spreadsheet programs read the names right) or as a PDF (landscape A4, the date in the page
// head, "Page N of M" at the foot, the column heads again on every page).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quelvo {

struct ExportColumn {
    QString head;
    float width = 1;      // share of the page's width, relative to the other columns
    bool number = false;  // written as it stands; text cells are guarded (see table_csv)
};

struct ExportTable {
    QString title;
    QString subtitle;  // the filter or subject, under the title
    std::vector<ExportColumn> columns;
    std::vector<QStringList> rows;
};

// RFC 4180 fields and CRLF line ends. A text cell that a spreadsheet would run as a formula
// (one that begins with =, +, -, @, a tab or a carriage return) is written with a leading
// apostrophe, so that names and question texts from outside stay text.
QByteArray table_csv(const ExportTable& table);

// Nothing when the PDF library fails.
std::optional<QByteArray> table_pdf(const ExportTable& table, const QDateTime& printed);

}  // namespace quelvo
