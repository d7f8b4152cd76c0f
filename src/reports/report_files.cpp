#include "reports/report_files.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringView>

namespace quelvo::reports {

QString safe_file_part(const QString& text, const QString& fallback) {
    QString kept;
    kept.reserve(text.size());
    for (const char32_t cp : QStringView(text).toUcs4()) {
        const bool keep =
            cp == U' ' || cp == U'_' || cp == U'-' || (QChar::isLetterOrNumber(cp) && cp >= 0x20);
        if (keep)
            kept += QString::fromUcs4(&cp, 1);
    }
    qsizetype begin = 0;
    qsizetype end = kept.size();
    while (begin < end && kept.at(begin) == u' ')
        ++begin;
    while (end > begin && kept.at(end - 1) == u' ')
        --end;
    const QString trimmed = kept.mid(begin, end - begin);
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString report_timestamp(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString report_file_path(const QString& folder, const QString& prefix, const QString& safe_name,
                         const QString& safe_subject, const QDateTime& when) {
    const QString name = prefix + safe_name + u'_' + safe_subject + u'_' + report_timestamp(when) +
                         QStringLiteral(".pdf");
    return QDir(folder).filePath(name);
}

bool write_report_file(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace quelvo::reports
