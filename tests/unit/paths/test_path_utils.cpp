/*
 * Checks how a base folder leads to an ordered list of asset folders, and how files are then
 * looked up in that list. The candidate tests work on made-up absolute paths, because the list is
 * computed without the folders having to exist. The base folder and lookup tests build small trees
 * in temporary folders instead, since there the result depends on what is on disk. Lookups take no
 * base as an argument: override_base_dir sets it for the calls that follow, so a test must call it
 * before asking for a path.
 */
#include "paths/path_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quelvo::paths;

namespace {

// Expected paths are written with forward slashes and converted here, because the functions under
// test return the platform's separators.
QString native(const QString& p) {
    return QDir::toNativeSeparators(p);
}

void touch(const QString& path) {
    // Opening a file for writing does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed assertion leaves only this helper; the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(AssetCandidates, DevelopmentBuildFindsTheRepositoryAssetsThroughTheParent) {
    // The order is the base's own assets, then _internal/assets, then the assets beside the base,
    // which is how a build folder inside the repository reaches the repository's files.
    const QStringList c = assets_dir_candidates_for({"/home/ada/quelvo/build", std::nullopt});
    EXPECT_EQ(c, (QStringList{native("/home/ada/quelvo/build/assets"),
                              native("/home/ada/quelvo/build/_internal/assets"),
                              native("/home/ada/quelvo/assets")}));
}

TEST(AssetCandidates, AncestorNamedQuelvoProIsFoundUpToFourLevelsUp) {
    struct Case {
        QString base;
        QString expected_extra;  // empty: no ancestor entry
    };
    // The folder name matches in different letter cases, and the result keeps the spelling of the
    // path. Counting starts at the parent: from /opt/quelvo_pro/a/b/c/d, c is level one and
    // quelvo_pro level four.
    const Case cases[] = {
        {"/opt/Quelvo_Pro/app/bin", "/opt/Quelvo_Pro/assets"},
        {"/opt/QUELVO_PRO/a/b/c", "/opt/QUELVO_PRO/assets"},
        {"/opt/quelvo_pro/a/b/c/d", "/opt/quelvo_pro/assets"},  // four levels above
        {"/opt/quelvo_pro/a/b/c/d/e", ""},                      // five levels: not looked at
        {"/x/y", ""},
    };
    for (const Case& c : cases) {
        const QStringList list = assets_dir_candidates_for({c.base, std::nullopt});
        // Three candidates come from the base alone, so an ancestor shows up as a fourth and last
        // one. The size is asserted before list[3] is read.
        if (c.expected_extra.isEmpty()) {
            EXPECT_EQ(list.size(), 3) << c.base.toStdString();
        } else {
            ASSERT_EQ(list.size(), 4) << c.base.toStdString();
            EXPECT_EQ(list[3], native(c.expected_extra));
        }
    }
}

TEST(AssetCandidates, NormalisedDuplicatesAppearOnceAtTheFirstPosition) {
    // BASE_DIR itself named quelvo_pro: its own assets folder is candidate 1 and 4.
    const QStringList a = assets_dir_candidates_for({"/srv/quelvo_pro//./", std::nullopt});
    // The doubled slash and the "./" are cleaned away before comparing. The ancestor entry then
    // equals the first candidate and is dropped, which leaves three.
    EXPECT_EQ(a, (QStringList{native("/srv/quelvo_pro/assets"),
                              native("/srv/quelvo_pro/_internal/assets"), native("/srv/assets")}));
    // An installed package: the resource folder's assets equal candidate 1 and are dropped.
    const QStringList b =
        assets_dir_candidates_for({"/usr/share/quelvo-pro", QString("/usr/share/quelvo-pro")});
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(b.front(), native("/usr/share/quelvo-pro/assets"));
    // At the root the parent of the base is the base itself.
    EXPECT_EQ(assets_dir_candidates_for({"/", std::nullopt}),
              (QStringList{native("/assets"), native("/_internal/assets")}));
}

TEST(BaseDir, InstalledLayoutUsesTheResourceFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/usr/bin");
    QDir().mkpath(dir.path() + "/usr/share/quelvo-pro/assets");
    // From usr/bin the resource folder is the neighbouring usr/share/quelvo-pro, which has to
    // exist for the layout to count as installed.
    const BaseDirInfo installed = compute_base_dir(dir.path() + "/usr/bin");
    EXPECT_EQ(installed.base_dir, dir.path() + "/usr/share/quelvo-pro");
    ASSERT_TRUE(installed.resource_dir);

    QDir().mkpath(dir.path() + "/build");
    // No share/quelvo-pro lies beside build, so the executable's folder is itself the base and no
    // resource folder is reported.
    const BaseDirInfo packaged = compute_base_dir(dir.path() + "/build");
    EXPECT_EQ(packaged.base_dir, dir.path() + "/build");
    EXPECT_FALSE(packaged.resource_dir);

    // A development run from its own build folder uses the source folder; a copy of the
    // executable elsewhere is a packaged one.
    const DevelopmentLayout layout{dir.path() + "/build/", dir.path() + "/src/.."};
    // The layout is compared after cleaning: "/build/" matches "/build", and "/src/.." comes down
    // to the temporary folder although src is never created.
    EXPECT_EQ(compute_base_dir(dir.path() + "/build", layout).base_dir, dir.path());
    EXPECT_EQ(compute_base_dir(dir.path() + "/usr/bin", layout).base_dir,
              dir.path() + "/usr/share/quelvo-pro");
    QDir().mkpath(dir.path() + "/copy");
    EXPECT_EQ(compute_base_dir(dir.path() + "/copy", layout).base_dir, dir.path() + "/copy");
}

TEST(AssetLookup, FirstExistingCandidateElseThePathUnderTheFirst) {
    QTemporaryDir dir;
    const QString base = dir.path() + "/base";
    QDir().mkpath(base);
    // With the base one level down, the third candidate is the assets folder directly in the
    // temporary folder, so both places can be filled independently.
    override_base_dir({base, std::nullopt});
    touch(dir.path() + "/assets/logo.png");  // candidate 3 only
    EXPECT_EQ(asset_path("logo.png"), native(dir.path() + "/assets/logo.png"));
    touch(base + "/assets/logo.png");  // candidate 1 wins once it exists
    EXPECT_EQ(asset_path("logo.png"), native(base + "/assets/logo.png"));
    // A missing file still yields a usable path rather than an empty one.
    EXPECT_EQ(asset_path("missing.png"), native(base + "/assets/missing.png"));
    // The relative path is joined to the base itself, and the file does not have to exist.
    EXPECT_EQ(resource_path("assets/x.png"), native(base + "/assets/x.png"));
}

TEST(AssetLookup, IconsGoFolderByFolderBeforeNameByName) {
    QTemporaryDir dir;
    const QString base = dir.path() + "/base";
    override_base_dir({base, std::nullopt});
    EXPECT_FALSE(find_app_icon());
    touch(dir.path() + "/assets/quelvo_pro_icon.ico");   // best name, third folder
    touch(base + "/_internal/assets/new_app_icon.ico");  // lower name, second folder
    // A search going name by name would have returned quelvo_pro_icon.ico from the third folder.
    EXPECT_EQ(find_app_icon(), native(base + "/_internal/assets/new_app_icon.ico"));
}
