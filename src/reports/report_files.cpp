#include "reports/report_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringView>

#include <filesystem>
#include <system_error>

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
    // Written beside the target and renamed over it, so a failed write never leaves a partial
    // report under the real name. (No flush to disk: a report can be written again.)
    const QString partial = path + QStringLiteral(".part");
    {
        QFile file(partial);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) {
            QFile::remove(partial);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

}  // namespace quelvo::reports
