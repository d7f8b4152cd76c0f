/*
 * Finds the program's base folder and, from it, the folders searched for assets and icons. The
 * base is computed on first use, or set by an override, and kept in one stored value that every
 * lookup reads. Candidate folders are worked out on text alone with '/' separators; the file
 * system is asked only when the base is chosen and when a particular file is looked up. Results
 * leave in native separators.
 */
#include "paths/path_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace quelvo::paths {
namespace {

// Empty until base_dir_info() or override_base_dir() fills it. An override made first therefore
// keeps the computation from ever running.
std::optional<BaseDirInfo>& stored_info() {
    static std::optional<BaseDirInfo> info;
    return info;
}

// `folder` + '/' + `relative`, without doubling the slash of a root ("/" or "C:/"): on Windows
// a leading "//" would turn the result into a network path ("\\assets").
QString child(const QString& folder, const QString& relative) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + relative;
    return folder + QLatin1Char('/') + relative;
}

QString join(const QString& folder, const QString& relative) {
    return QDir::cleanPath(child(folder, relative));
}

// Parent of a cleaned, '/'-separated path, computed on the text alone.
QString lexical_parent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return path;
    if (slash == 0)
        return QStringLiteral("/");
    // The slash stays because "C:" alone means the current folder of that drive. "C:/data" gives
    // "C:/", and "C:/" gives itself, which is how the walk up the folders knows it has reached the
    // root.
    if (slash == 2 && path.at(1) == QLatin1Char(':'))
        return path.left(3);  // "C:/"
    return path.left(slash);
}

QString last_name(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

}  // namespace

std::optional<DevelopmentLayout> compiled_development_layout() {
#if defined(QUELVO_DEV_BUILD_DIR) && defined(QUELVO_DEV_SOURCE_DIR)
    return DevelopmentLayout{QStringLiteral(QUELVO_DEV_BUILD_DIR),
                             QStringLiteral(QUELVO_DEV_SOURCE_DIR)};
#else
    return std::nullopt;
#endif
}

BaseDirInfo compute_base_dir(const QString& executable_dir,
                             const std::optional<DevelopmentLayout>& development) {
    const QString exe = QDir::cleanPath(QFileInfo(executable_dir).absoluteFilePath());
    const QString resource = QDir::cleanPath(exe + QStringLiteral("/../share/quelvo-pro"));
    // From /usr/bin the resource folder is /usr/share/quelvo-pro. Both tests are needed: a folder
    // merely called bin, with no such data beside it, falls through to the next rules.
    if (QFileInfo(exe).fileName() == QLatin1String("bin") && QFileInfo(resource).isDir()) {
        return {resource, resource};
    }
    if (development &&
        exe == QDir::cleanPath(QFileInfo(development->build_dir).absoluteFilePath())) {
        return {QDir::cleanPath(QFileInfo(development->source_dir).absoluteFilePath()),
                std::nullopt};
    }
    return {exe, std::nullopt};
}

const BaseDirInfo& base_dir_info() {
    auto& info = stored_info();
    if (!info) {
        info =
            compute_base_dir(QCoreApplication::applicationDirPath(), compiled_development_layout());
    }
    return *info;
}

QString BASE_DIR() {
    return base_dir_info().base_dir;
}

void override_base_dir(const BaseDirInfo& info) {
    stored_info() = info;
}

QString normalize_path(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QString resource_path(const QString& relative) {
    return normalize_path(join(BASE_DIR(), relative));
}

QStringList assets_dir_candidates_for(const BaseDirInfo& info) {
    // An override may carry native separators, but the text helpers look only for '/'.
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(info.base_dir));
    QStringList raw;
    raw << child(base, QStringLiteral("assets")) << child(base, QStringLiteral("_internal/assets"))
        << child(lexical_parent(base), QStringLiteral("assets"));

    QString folder = base;
    // Looks at the base and at most four folders above it, and stops at the nearest match. For
    // /opt/quelvo_pro/build/bin the third folder looked at matches and adds
    // /opt/quelvo_pro/assets.
    for (int looked = 0; looked < 5; ++looked) {
        if (last_name(folder).toLower() == QLatin1String("quelvo_pro")) {
            raw << child(folder, QStringLiteral("assets"));
            break;
        }
        const QString parent = lexical_parent(folder);
        if (parent == folder)
            break;
        folder = parent;
    }
    if (info.resource_dir)
        raw << child(QDir::fromNativeSeparators(*info.resource_dir), QStringLiteral("assets"));

    QStringList out;
    // Duplicates are common, as when the resource folder is also the base. The first occurrence is
    // kept, so the search order holds, and comparing after normalisation makes different spellings
    // of one path equal.
    for (const QString& p : raw) {
        const QString n = normalize_path(p);
        if (!out.contains(n))
            out << n;
    }
    return out;
}

QStringList assets_dir_candidates() {
    return assets_dir_candidates_for(base_dir_info());
}

QString asset_path(const QString& relative) {
    const QStringList folders = assets_dir_candidates();
    for (const QString& folder : folders) {
        const QString candidate = normalize_path(join(folder, relative));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // The list is never empty, since the base folder's own assets entry always opens it. The path
    // returned here was not found, so the caller must cope with a missing file.
    return normalize_path(join(folders.front(), relative));
}

std::optional<QString> find_app_icon() {
    for (const QString& folder : assets_dir_candidates()) {
        for (const QString& name : ICON_NAMES) {
            const QString candidate = normalize_path(join(folder, name));
            // A folder that happens to bear an icon's name is passed over.
            if (QFileInfo(candidate).isFile())
                return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace quelvo::paths
