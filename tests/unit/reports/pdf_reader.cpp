/*
 * Reads PDFs by running command-line tools and turning their output into strings, numbers or
 * images. Paths pass through linux_tool_path first, because the tools may see the file system
 * differently from the test. Text and fields come from standard output, whereas a rendered page
 * goes through a temporary file. It also draws a logo for use as test input.
 */
#include "pdf_reader.h"

#include "linux_tools.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quelvo::reports::testing {

namespace {

using quelvo::testing::linux_tool_path;

QString run(const QString& program, const QStringList& arguments) {
    return QString::fromUtf8(quelvo::testing::run_linux_tool(program, arguments));
}

}  // namespace

QString pdf_text(const QString& path) {
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                linux_tool_path(path), QStringLiteral("-")});
}

QString pdf_page_text(const QString& path, int page) {
    const QString p = QString::number(page);
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                QStringLiteral("-f"), p, QStringLiteral("-l"), p, linux_tool_path(path),
                QStringLiteral("-")});
}

QString pdf_info(const QString& path, const QString& field) {
    const QString out =
        run(QStringLiteral("pdfinfo"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), linux_tool_path(path)});
    for (const QString& line : out.split(u'\n')) {
        // The colon is part of the match, so asking for "Page" does not find "Pages:".
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

// A missing field gives an empty string and so 0 pages.
int pdf_pages(const QString& path) {
    return pdf_info(path, QStringLiteral("Pages")).toInt();
}

QImage render_page(const QString& path, int page, int dpi) {
    QTemporaryDir dir;
    const QString p = QString::number(page);
    const QString stem = dir.filePath(QStringLiteral("page"));
    // With -singlefile the output is named exactly page.png, with no page number added, so it can
    // be loaded below before the folder is deleted.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         p, QStringLiteral("-l"), p, QStringLiteral("-singlefile"), linux_tool_path(path),
         linux_tool_path(stem)});
    return QImage(stem + QStringLiteral(".png"));
}

void write_test_logo(const QString& path, int size) {
    QImage logo(size, size, QImage::Format_RGBA8888);
    logo.fill(Qt::transparent);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, which keeps the disc symmetrical.
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            if (dx * dx + dy * dy <= r * r)
                logo.setPixelColor(x, y, QColor(200, 0, 0));
        }
    }
    logo.save(path, "PNG");
}

}  // namespace quelvo::reports::testing
