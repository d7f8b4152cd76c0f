/*
 * Checks the comment shown for a score in two passes. The first walks the edges of the bands and
 * compares just the rank, which it cuts out of the headline between the curly quotation marks. The
 * second takes one score from inside each band and compares the whole text, so a changed dash or
 * apostrophe fails it too.
 */
#include "records/mentor_comment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quelvo {
namespace {

// The rank named between the curly quotation marks of the headline.
QString rank(double score) {
    const QString comment = mentor_comment_for(score);
    const qsizetype open = comment.indexOf(QChar(0x201C));
    const qsizetype close = comment.indexOf(QChar(0x201D));
    // indexOf() gives -1 when a mark is absent. The placeholder matches no rank, so the comparison
    // fails with a readable value.
    if (open < 0 || close < open)
        return QStringLiteral("<no rank>");
    // Leaves out both marks: with them at 10 and 19 it takes the 8 characters from 11 on.
    return comment.mid(open + 1, close - open - 1);
}

TEST(MentorComment, BandsAtTheirEdges) {
    struct Case {
        double score;
        const char* rank;
    };
    // A band starts at its whole number and fractions are not rounded up: 90.99 is still below 91,
    // and 80.5 below 81. Scores below 51, negative ones and NaN, for which every comparison is
    // false, end in the last band. The first element is spelled out as Case to give the list its
    // type.
    for (const Case c : {Case{100, "Champion"},
                         {91, "Champion"},
                         {90.99, "Trailblazer"},
                         {90.5, "Trailblazer"},
                         {90, "Trailblazer"},
                         {81, "Trailblazer"},
                         {80.5, "Legend"},
                         {80, "Legend"},
                         {76, "Legend"},
                         {75, "Pathfinder"},
                         {71, "Pathfinder"},
                         {70, "Master"},
                         {66, "Master"},
                         {65, "Achiever"},
                         {61, "Achiever"},
                         {60, "Striver"},
                         {56, "Striver"},
                         {55, "Resilient Warrior"},
                         {51, "Resilient Warrior"},
                         {50.9, "Believer"},
                         {50, "Believer"},
                         {0, "Believer"},
                         {-5, "Believer"},
                         {std::nan(""), "Believer"}}) {
        // Adds the score to a failure message, which would otherwise show two ranks without saying
        // which case failed.
        SCOPED_TRACE(c.score);
        EXPECT_EQ(rank(c.score), QString::fromUtf8(c.rank));
    }
}

TEST(MentorComment, TextsCharacterForCharacter) {
    struct Case {
        double score;
        const char* text;
    };
    for (const Case c : {
             Case{95,
                  "Congratulations, you are a CBT “Champion”\n"
                  "Outstanding mastery and excellence—keep raising the bar!"},
             Case{85,
                  "Congratulations, you are a CBT “Trailblazer”\n"
                  "Great performance — the path to mastery is clear!"},
             Case{78,
                  "Congratulations, you are a CBT “Legend”\n"
                  "You’ve demonstrated mastery and excellence. Keep setting the pace!"},
             Case{73,
                  "Great job! You are a CBT “Pathfinder”\n"
                  "Very good performance — push a bit more to enter Legend territory!"},
             Case{68,
                  "Well done! You are a CBT “Master”\n"
                  "You’ve done really well. You’re steps away from Champion status!"},
             Case{63,
                  "Good effort! You are a CBT “Achiever”\n"
                  "You’re doing good. With a bit more push, greatness is within reach!"},
             Case{58,
                  "Keep going! You are a CBT “Striver”\n"
                  "You’re on the path. Keep working hard — improvement is inevitable!"},
             Case{53,
                  "Don’t stop now! You are a CBT “Resilient Warrior”\n"
                  "You’ve shown effort. A little more consistency and you’ll soar!"},
             Case{20,
                  "The journey has started! You are a CBT “Believer”\n"
                  "You’ve tried. You can do it. Don’t give up — greatness starts here!"},
         }) {
        EXPECT_EQ(mentor_comment_for(c.score), QString::fromUtf8(c.text));
    }
}

}  // namespace
}  // namespace quelvo
