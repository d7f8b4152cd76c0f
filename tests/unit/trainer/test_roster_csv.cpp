/*
 * Feeds small CSV texts to the roster parser and checks the entries and the problems it returns.
 * The first test covers what a spreadsheet may write, the second gives one faulty text per kind of
 * problem and expects exactly one problem from each.
 */
#include "trainer/roster_csv.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

TEST(RosterCsv, ReadsASpreadsheetsExport) {
    const RosterFile roster = parse_roster_csv(
        "\xEF\xBB\xBFName,Staff number\r\n"
        "Ada Obi,PS-001\r\n"
        "\r\n"
        "\"Okafor, Chidi\",\"PS-002\"\r\n"
        "  Zoë   \"Zee\"  Bello , PS-003\n"
        "\"Ngozi \"\"Nini\"\" Eze\",PS-004");
    EXPECT_TRUE(roster.problems.empty());
    // The header and the blank line give neither an entry nor a problem, and the last line counts
    // although no line break ends it.
    ASSERT_EQ(roster.entries.size(), 4u);
    EXPECT_EQ(roster.entries[0].name, "Ada Obi");
    EXPECT_EQ(roster.entries[0].staff_number, "PS-001");
    EXPECT_EQ(roster.entries[1].name, "Okafor, Chidi");
    // Outer spaces go and inner runs shrink to one, while quotes inside an unquoted field stay as
    // they are.
    EXPECT_EQ(roster.entries[2].name, QString::fromUtf8("Zoë \"Zee\" Bello"));
    EXPECT_EQ(roster.entries[2].staff_number, "PS-003");
    EXPECT_EQ(roster.entries[3].name, "Ngozi \"Nini\" Eze");
}

TEST(RosterCsv, NamesEveryProblemWithItsLine) {
    struct Case {
        const char* csv;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"Ada,1\nBen\n", 2, "expected two fields: name, staff number"},
        {"Ada,1\nBen,2,x\n", 2, "expected two fields: name, staff number"},
        {"Ada,1\n,2\n", 2, "expected two fields: name, staff number"},
        {"Ada,1\nada,2\n", 2, "the name \"ada\" is there twice"},
        {"Ada,1\nBen,1\n", 2, "the staff number \"1\" is there twice"},
        {"Ada,1\n\"Ben,\n2\n", 2, "a quote is not closed"},
        {"Ada,1\n\"Multi\nline\",2\nCy,2\n", 4, "the staff number \"2\" is there twice"},
        {"Ad\xE9,1\n", 0, "the file is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        const RosterFile roster = parse_roster_csv(c.csv);
        ASSERT_EQ(roster.problems.size(), 1u);
        EXPECT_EQ(roster.problems[0].line, c.line);
        EXPECT_EQ(roster.problems[0].reason, QString::fromUtf8(c.reason));
    }
}

}  // namespace
}  // namespace quelvo
