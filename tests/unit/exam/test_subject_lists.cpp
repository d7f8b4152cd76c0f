// The bank's subjects split into General and Professional, and the subject search.

#include "exam/subject_lists.h"

#include <gtest/gtest.h>

using namespace quelvo;

TEST(SubjectLists, SplitSortedByCharacterCode) {
    const QuestionBank bank = {{"leadership", {}},
                               {"ICT Profession", {}},
                               {"Code of Conduct", {}},
                               {"Accounts profession ", {}},
                               {"Ethics", {}}};
    // Sorting is by character code, so capitals come before small letters: "Ethics" precedes
    // "leadership". The word "profession" is matched in either case, and a trailing space neither
    // prevents the match nor is removed from the name.
    const SubjectLists lists = split_subjects(bank);
    EXPECT_EQ(lists.general, QStringList({"Code of Conduct", "Ethics", "leadership"}));
    EXPECT_EQ(lists.professional, QStringList({"Accounts profession ", "ICT Profession"}));
}

TEST(SubjectLists, FilterByTrimmedLowerCasePattern) {
    const QStringList subjects = {"Leadership", "Code of Conduct", "Ethics in Leadership"};
    // The pattern may match anywhere in a name. One that is blank after trimming keeps the whole
    // list.
    EXPECT_EQ(filter_subjects(subjects, "  LEAD "),
              QStringList({"Leadership", "Ethics in Leadership"}));
    EXPECT_EQ(filter_subjects(subjects, "   "), subjects);
    EXPECT_TRUE(filter_subjects(subjects, "maths").isEmpty());
}
