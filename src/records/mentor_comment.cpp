/*
 * Turns a score into a fixed two-line text by walking a table of lower bounds from the top down
 * and taking the first that the score reaches. A separate closing band catches what the table does
 * not.
 */
#include "records/mentor_comment.h"

#include <array>

namespace quelvo {

namespace {

// The size of BANDS must follow its rows: a place left over would be filled with bound 0 and null
// texts, and would catch low scores before LAST_BAND.
struct Band {
    double lower_bound;
    const char* headline;
    const char* second_line;
};

// Highest band first; a score below the last bound takes the closing text.
constexpr std::array<Band, 8> BANDS = {{
    {91, "Congratulations, you are a CBT \u201cChampion\u201d",
     "Outstanding mastery and excellence\u2014keep raising the bar!"},
    {81, "Congratulations, you are a CBT \u201cTrailblazer\u201d",
     "Great performance \u2014 the path to mastery is clear!"},
    {76, "Congratulations, you are a CBT \u201cLegend\u201d",
     "You\u2019ve demonstrated mastery and excellence. Keep setting the pace!"},
    {71, "Great job! You are a CBT \u201cPathfinder\u201d",
     "Very good performance \u2014 push a bit more to enter Legend territory!"},
    {66, "Well done! You are a CBT \u201cMaster\u201d",
     "You\u2019ve done really well. You\u2019re steps away from Champion status!"},
    {61, "Good effort! You are a CBT \u201cAchiever\u201d",
     "You\u2019re doing good. With a bit more push, greatness is within reach!"},
    {56, "Keep going! You are a CBT \u201cStriver\u201d",
     "You\u2019re on the path. Keep working hard \u2014 improvement is inevitable!"},
    {51, "Don\u2019t stop now! You are a CBT \u201cResilient Warrior\u201d",
     "You\u2019ve shown effort. A little more consistency and you\u2019ll soar!"},
}};

// Its bound is not compared with anything, so negative scores and NaN end up here too.
constexpr Band LAST_BAND = {0, "The journey has started! You are a CBT \u201cBeliever\u201d",
                            "You\u2019ve tried. You can do it. Don\u2019t give up \u2014 "
                            "greatness starts here!"};

QString comment_of(const Band& band) {
    // The texts hold curly quotes and long dashes, so the literals must be compiled as UTF-8 for
    // this to read them correctly.
    return QString::fromUtf8(band.headline) + QLatin1Char('\n') +
           QString::fromUtf8(band.second_line);
}

}  // namespace

QString mentor_comment_for(double score) {
    for (const Band& band : BANDS) {
        // Bounds are inclusive and the score is not rounded: 75.5 fails 91, 81 and 76 and takes
        // the band at 71, while 50.9 falls through to the last band.
        if (score >= band.lower_bound)
            return comment_of(band);
    }
    return comment_of(LAST_BAND);
}

}  // namespace quelvo
