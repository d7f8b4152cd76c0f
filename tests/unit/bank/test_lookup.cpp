/*
 * Checks how a wanted file name leads to a file on disk. Names are reduced to lower-case letters
 * and numerals and lose words such as "clean" before they are compared. An exact name in any
 * folder comes first; after that the folders are searched in order, each in name order, and the
 * first file whose reduced name fits is taken. Both locate_json_file() and the loader's own search
 * are run on the same folders.
 */
#include "bank/file_lookup.h"

#include "bank_fixture.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using testing_support::AssetFolders;

TEST(MatchNames, ReduceToLettersAndNumerals) {
    // The dot goes but "json" stays, so the ending is part of each reduced name.
    EXPECT_EQ(_norm_name("Nursing_Profession.json"), "nursingprofessionjson");
    EXPECT_EQ(_norm_name("Arts & Culture (Édition 2) Ünï.json"), "artscultureédition2ünïjson");
    EXPECT_EQ(_strip_common_suffixes("leadershipcleannormalizednormalisedjson"), "leadershipjson");
    // One pass per word: removing "clean" may leave a new "clean" behind.
    EXPECT_EQ(_strip_common_suffixes("ccleanlean"), "clean");
    // Both steps together: "Leadership_clean.json" becomes "leadershipcleanjson" and then
    // "leadershipjson", which equals the reduced form of "Leadership.json".
    EXPECT_EQ(match_name("Leadership_clean.json"), "leadershipjson");
}

TEST(ListJsonFiles, NameOrderWithoutDotNames) {
    AssetFolders a;
    for (const char* n : {"b.json", "A.json", ".hidden.json", "c.txt", "a2.json"})
        a.write(0, n, "[]");
    // A folder is left out of the listing even if its name ends in .json.
    QDir().mkpath(a.path(0, "dir.json"));
    EXPECT_EQ(list_json_files(a.folders()[0]), (QStringList{"A.json", "a2.json", "b.json"}));
}

TEST(ListJsonFiles, NamesDifferingInCaseOnlyAreTwoFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows folder cannot hold A.json and a.json side by side";
#endif
    AssetFolders a;
    for (const char* n : {"b.json", "A.json", "a.json"})
        a.write(0, n, "[]");
    EXPECT_EQ(list_json_files(a.folders()[0]), (QStringList{"A.json", "a.json", "b.json"}));
}

// With folder at -1 the test ends early, so found and fuzzy are not looked at.
struct LookupCase {
    const char* name;
    std::vector<std::pair<int, const char*>> files;  // (folder, file name)
    const char* preferred;
    int folder;  // -1: nothing found
    const char* found;
    bool fuzzy;
};

class Lookup : public testing::TestWithParam<LookupCase> {};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(Lookup, FindsFile) {
    const LookupCase& c = GetParam();
    AssetFolders a(3);
    // The files differ in name and folder only, so nothing but these can decide the result.
    for (const auto& [folder, file] : c.files)
        a.write(folder, file, "[]");
    const auto found = locate_json_file(a.folders(), c.preferred);
    if (c.folder < 0) {
        EXPECT_FALSE(found);
        return;
    }
    // A missing result must end the test here, since the next lines read through it.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, a.path(c.folder, c.found));
    EXPECT_EQ(found->fuzzy, c.fuzzy);
    QStringList lines;
    // The loader must come to the same path as the free function, so the two searches cannot drift
    // apart.
    EXPECT_EQ(a.loader(lines)._find_json_file(c.preferred), found->path);
}

// Containing works in both directions. "townplanningprofessionjson" contains the wanted
// "planningprofessionjson", while "clean.json" shrinks to "json", which is itself contained in
// each wanted name ending in .json. Capitals sort before small letters, so "Town Planning
// Profession.json" is met before "planning-profession.json" and wins, although the latter reduces
// to exactly the wanted name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    testing::Values(LookupCase{"exact_in_third_beats_fuzzy_in_first",
                               {{0, "Leadership_clean.json"}, {2, "Leadership.json"}},
                               "Leadership.json",
                               2,
                               "Leadership.json",
                               false},
                    LookupCase{"nursing_with_blank",
                               {{1, "Nursing Profession.json"}},
                               "Nursing_Profession.json",
                               1,
                               "Nursing Profession.json",
                               true},
                    LookupCase{"clean_suffix",
                               {{0, "Leadership_clean.json"}},
                               "Leadership.json",
                               0,
                               "Leadership_clean.json",
                               true},
                    LookupCase{"containing_name",
                               {{0, "Town Planning Profession.json"}},
                               "Planning Profession.json",
                               0,
                               "Town Planning Profession.json",
                               true},
                    // An equal match name does not beat an earlier containing one.
                    LookupCase{
                        "first_in_name_order_wins",
                        {{0, "Town Planning Profession.json"}, {0, "planning-profession.json"}},
                        "Planning Profession.json",
                        0,
                        "Town Planning Profession.json",
                        true},
                    LookupCase{"earlier_folder_first",
                               {{1, "A Leadership.json"}, {2, "Leadership x.json"}},
                               "Leadership.json",
                               1,
                               "A Leadership.json",
                               true},
                    LookupCase{"stray_clean_json_serves_anything",
                               {{1, "clean.json"}},
                               "Public Service Rules.json",
                               1,
                               "clean.json",
                               true},
                    LookupCase{"nothing", {{0, "Other.json"}}, "Leadership.json", -1, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelvo
