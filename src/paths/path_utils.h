#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo::paths {

// Where the program's files lie. `resource_dir` is set when the program runs from an installed
// package that keeps its data in a resource folder of its own (<prefix>/share/quelvo-pro).
struct BaseDirInfo {
    QString base_dir;
    std::optional<QString> resource_dir;
};

// Where a development build lives: the build folder its executables run from, and the source
// folder that holds the program's own code files (and its assets/).
struct DevelopmentLayout {
    QString build_dir;
    QString source_dir;
};

// The layout this program was compiled in, or nothing for builds that have none.
std::optional<DevelopmentLayout> compiled_development_layout();

// Applies the base-folder rules to the folder that holds the executable, first rule that fits:
// 1. an installed <prefix>/bin/quelvo-pro with <prefix>/share/quelvo-pro: that resource folder;
// 2. a packaged executable (a copied install folder, as on Windows): the executable's folder;
// 3. a development run, from the build folder it was compiled in: the source folder.
BaseDirInfo compute_base_dir(const QString& executable_dir,
                             const std::optional<DevelopmentLayout>& development = std::nullopt);

// The base folder, computed once on first use from the running executable.
const BaseDirInfo& base_dir_info();
QString BASE_DIR();

// Points every lookup at another base folder (tests and the bank checker's argument).
void override_base_dir(const BaseDirInfo& info);

// Lexical normalisation: repeated separators, "." and ".." collapsed, native separators.
QString normalize_path(const QString& path);

// BASE_DIR joined with the given relative path; existence is not tested.
QString resource_path(const QString& relative);

// The ordered candidate asset folders, rebuilt at every call without touching the file system.
QStringList assets_dir_candidates();
QStringList assets_dir_candidates_for(const BaseDirInfo& info);

// The first candidate folder in which `relative` exists, else the path under the first one.
QString asset_path(const QString& relative);

// The first existing icon, folder by folder and name by name within each folder.
std::optional<QString> find_app_icon();

inline const QStringList ICON_NAMES = {"quelvo_pro_icon.ico", "quelvoproiconultra.ico",
                                       "new_app_icon.ico", "quelvo_pro.ico"};
inline const QString PNG_ICON_RELATIVE = QStringLiteral("assets/quelvoproiconultra.png");
inline const QStringList LOGO_NAMES = {"quelvo_logo.png", "logo.png", "cbt_logo.jpg",
                                       "quelvo_pro_new.png"};

}  // namespace quelvo::paths
