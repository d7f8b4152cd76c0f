#include "reports/report_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <filesystem>
#include <system_error>

namespace quelvo::reports {

QString safe_file_part(const QString& text, const QString& fallback) {
    QString kept;
    kept.reserve(text.size());
    for (const char32_t cp : QStringView(text).toUcs4()) {
        // Combining marks belong to the letter before them (the vowel signs of Devanagari,
        // Bengali and Thai, or an accent typed after its letter).
        const QChar::Category category = QChar::category(cp);
        const bool mark = category == QChar::Mark_NonSpacing ||
                          category == QChar::Mark_SpacingCombining ||
                          category == QChar::Mark_Enclosing;
        const bool keep = cp == U' ' || cp == U'_' || cp == U'-' ||
                          (QChar::isLetterOrNumber(cp) && cp >= 0x20) || (mark && !kept.isEmpty());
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

namespace {

// The text cut at the last whole character (grapheme) that fits both budgets, spaces at the
// cut trimmed.
QString cut_to_fit(const QString& text, qsizetype max_utf8, qsizetype max_utf16) {
    if (text.toUtf8().size() <= max_utf8 && text.size() <= max_utf16)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype utf8 = 0;
    qsizetype end = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const qsizetype piece = QStringView(text).mid(end, next - end).toUtf8().size();
        if (utf8 + piece > max_utf8 || next > max_utf16)
            break;
        utf8 += piece;
        end = next;
    }
    QString cut = text.left(end);
    while (cut.endsWith(u' '))
        cut.chop(1);
    return cut;
}

QString first_character(const QString& text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

}  // namespace

QString fit_report_name(const QString& prefix, const QString& safe_name,
                        const QString& safe_subject, const QString& suffix, qsizetype max_utf8,
                        qsizetype max_utf16) {
    const auto assemble = [&](const QString& name, const QString& subject) {
        return prefix + name + u'_' + subject + suffix;
    };
    QString whole = assemble(safe_name, safe_subject);
    if (whole.toUtf8().size() <= max_utf8 && whole.size() <= max_utf16)
        return whole;
    const qsizetype fixed_utf8 = assemble({}, {}).toUtf8().size();
    const qsizetype fixed_utf16 = assemble({}, {}).size();
    // What the name and the subject share; at least one character each, even where the fixed
    // parts leave nothing (the write then reports the failure).
    const qsizetype room_utf8 = std::max<qsizetype>(8, max_utf8 - fixed_utf8);
    const qsizetype room_utf16 = std::max<qsizetype>(4, max_utf16 - fixed_utf16);
    // The subject gets up to half; what it leaves goes to the name, and the name's leftover
    // back to the subject.
    const qsizetype subject_utf8 = std::min(safe_subject.toUtf8().size(), room_utf8 / 2);
    const qsizetype subject_utf16 = std::min(safe_subject.size(), room_utf16 / 2);
    QString name = cut_to_fit(safe_name, room_utf8 - subject_utf8, room_utf16 - subject_utf16);
    if (name.isEmpty())
        name = first_character(safe_name);
    QString subject =
        cut_to_fit(safe_subject, room_utf8 - name.toUtf8().size(), room_utf16 - name.size());
    if (subject.isEmpty())
        subject = first_character(safe_subject);
    return assemble(name, subject);
}

QString report_file_path(const QString& folder, const QString& prefix, const QString& safe_name,
                         const QString& safe_subject, const QDateTime& when) {
    const QString suffix = u'_' + report_timestamp(when) + QStringLiteral(".pdf");
    // The file is first written as "<name>.part": that name must fit too.
    const qsizetype part = QStringLiteral(".part").size();
    qsizetype max_utf16 = MAX_NAME_UNITS - part;
#ifdef Q_OS_WIN
    // The whole path within the classic path limit, which other programs (a PDF viewer, the
    // file manager) still keep to.
    const QString base = QDir::toNativeSeparators(QDir(folder).absolutePath());
    max_utf16 = std::min<qsizetype>(max_utf16, MAX_WINDOWS_PATH_UNITS - part - base.size() - 1);
#endif
    const QString name =
        fit_report_name(prefix, safe_name, safe_subject, suffix, MAX_NAME_BYTES - part, max_utf16);
    return QDir(folder).filePath(name);
}

std::optional<QString> write_report(const QString& folder, const QString& prefix,
                                    const QString& name, const QString& subject,
                                    const QDateTime& when, const RenderReport& render) {
    const QString safe_name = safe_file_part(name, QStringLiteral("Candidate"));
    const QString safe_subject = safe_file_part(subject, QStringLiteral("Results"));
    const QString path = report_file_path(folder, prefix, safe_name, safe_subject, when);
    const auto bytes = render(safe_name, safe_subject);
    if (!bytes || !write_report_file(path, *bytes))
        return std::nullopt;
    return path;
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
        // Every byte checked: a full disk fails here, and the report under the real name is
        // never a partial one.
        const bool written =
            file.write(bytes) == bytes.size() && file.flush() && file.size() == bytes.size();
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

int remove_stale_report_parts(const QString& folder, const QDateTime& now) {
    const QDir dir(folder);
    int removed = 0;
    const QFileInfoList parts = dir.entryInfoList({QStringLiteral("*.pdf.part")},
                                                  QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& part : parts) {
        if (part.lastModified().secsTo(now) > STALE_PART_AGE_SECS &&
            QFile::remove(part.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

}  // namespace quelvo::reports
