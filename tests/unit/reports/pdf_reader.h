#pragma once

// Reads written PDFs back with Poppler's command-line tools.

#include <QImage>
#include <QString>
#include <QStringList>

namespace quelvo::reports::testing {

// `pdftotext -layout` of the whole file (pages separated by form feeds) or of one page.
QString pdf_text(const QString& path);
QString pdf_page_text(const QString& path, int page);

// The value of one `pdfinfo` field ("Title", "Pages", "Page size"...).
QString pdf_info(const QString& path, const QString& field);
int pdf_pages(const QString& path);

// One page rendered by `pdftoppm` at the given resolution.
QImage render_page(const QString& path, int page, int dpi);

// A square RGBA logo: opaque red disc on fully transparent corners.
void write_test_logo(const QString& path, int size);

}  // namespace quelvo::reports::testing
