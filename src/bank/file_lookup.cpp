/*
 * Finds a subject's JSON file in a list of folders, first by exact name and then by a looser
 * comparison. For the second pass match_name reduces both names to lower-case letters and digits
 * without certain marker words. LocatedFile records which pass succeeded.
 */
#include "bank/file_lookup.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quelvo {
namespace {

QString join(const QString& folder, const QString& name) {
    return QDir::toNativeSeparators(folder + QLatin1Char('/') + name);
}

}  // namespace

QString _norm_name(const QString& text) {
    QString out;
    const QString lowered = text.toLower();
    out.reserve(lowered.size());
    // Going by code points keeps letters outside the basic plane whole, as their separate
    // surrogates would not count as letters.
    for (char32_t c : lowered.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

QString _strip_common_suffixes(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("clean"), QString());
    out.replace(QLatin1String("normalized"), QString());
    out.replace(QLatin1String("normalised"), QString());
    return out;
}

QString match_name(const QString& file_name) {
    // Normalizing comes first because the suffix words are matched in lower case: ICT
    // Profession_Clean.json becomes ictprofessioncleanjson, then ictprofessionjson.
    return _strip_common_suffixes(_norm_name(file_name));
}

QStringList list_json_files(const QString& folder) {
    const QDir dir(folder);
    // Hidden entries are asked for too: on Windows "hidden" is an attribute, not a leading dot.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity suffix_case = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity suffix_case = Qt::CaseSensitive;
#endif
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& n) {
                                   return n.startsWith(QLatin1Char('.')) ||
                                          !n.endsWith(QLatin1String(".json"), suffix_case);
                               }),
                names.end());
    // The directory order is unspecified; sorting makes the loose match pick the same file each
    // time.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<LocatedFile> locate_json_file(const QStringList& folders,
                                            const QString& preferred_file_name) {
    // All folders are tried for the exact name first, so an exact file in a later folder beats a
    // loose match in an earlier one.
    for (const QString& folder : folders) {
        const QString candidate = join(folder, preferred_file_name);
        if (QFileInfo::exists(candidate))
            return LocatedFile{candidate, false};
    }
    const QString wanted = match_name(preferred_file_name);
    for (const QString& folder : folders) {
        for (const QString& name : list_json_files(folder)) {
            const QString have = match_name(name);
            // Either key may contain the other, and the first hit wins, by folder and then by
            // name.
            if (have.contains(wanted) || wanted.contains(have))
                return LocatedFile{join(folder, name), true};
        }
    }
    return std::nullopt;
}

}  // namespace quelvo
