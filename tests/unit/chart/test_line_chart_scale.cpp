// The line chart's arithmetic without a widget: the date axis's labels for spans from one
// minute to a year and plots of several widths, same-day spreading and the point under the
// mouse.

#include "widgets/line_chart_scale.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>
#include <set>

// Labels in failure messages as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace quelvo::chart;

namespace {

qint64 at(int year, int month, int day, int hour = 9, int minute = 30) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

std::vector<QString> labels(const std::vector<DateTick>& ticks) {
    std::vector<QString> out;
    for (const DateTick& t : ticks)
        out.push_back(t.label);
    return out;
}

constexpr double LABEL = 80;
constexpr double GAP = 16;

}  // namespace

TEST(LineChartScale, PaddedSpanHasADayEitherSide) {
    EXPECT_FALSE(padded_span({}).has_value());
    const auto span = padded_span({at(2026, 12, 20), at(2026, 12, 18), at(2026, 12, 19)});
    ASSERT_TRUE(span);
    EXPECT_EQ(span->first_ms, at(2026, 12, 17));
    EXPECT_EQ(span->last_ms, at(2026, 12, 21));
}

TEST(LineChartScale, DateLabelsForTypicalSpans) {
    const struct {
        const char* name;
        std::vector<qint64> times;
        double plot_width;
        std::vector<QString> expected;
    } cases[] = {
        {"one attempt", {at(2026, 12, 20)}, 600, {"20 Dec 2026", "21 Dec 2026"}},
        // Three attempts in the same minute: still one label per day, none twice.
        {"same minute",
         {at(2026, 12, 20), at(2026, 12, 20), at(2026, 12, 20)},
         600,
         {"20 Dec 2026", "21 Dec 2026"}},
        {"one day, morning to evening",
         {at(2026, 12, 20, 8, 0), at(2026, 12, 20, 20, 0)},
         600,
         {"20 Dec 2026", "21 Dec 2026"}},
        // Eight days of marks do not fit six labels: every other day.
        {"one week",
         {at(2026, 12, 7), at(2026, 12, 13)},
         600,
         {"7 Dec 2026", "9 Dec 2026", "11 Dec 2026", "13 Dec 2026"}},
        // 300 px for eight days: two-day steps would put labels 75 px apart, under 96; the
        // three-day marks keep their places on the calendar.
        {"one week, narrow",
         {at(2026, 12, 7), at(2026, 12, 13)},
         300,
         {"8 Dec 2026", "11 Dec 2026", "14 Dec 2026"}},
        {"one year",
         {at(2026, 1, 1), at(2026, 12, 31)},
         900,
         {"1 Jan 2026", "1 Apr 2026", "1 Jul 2026", "1 Oct 2026", "1 Jan 2027"}},
        {"across a new year",
         {at(2026, 12, 30), at(2027, 1, 2)},
         600,
         {"30 Dec 2026", "31 Dec 2026", "1 Jan 2027", "2 Jan 2027", "3 Jan 2027"}},
        {"narrower than a label", {at(2026, 12, 20)}, 60, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto span = padded_span(c.times);
        ASSERT_TRUE(span);
        EXPECT_EQ(labels(date_ticks(*span, c.plot_width, LABEL, GAP, 6)), c.expected);
    }
}

// Whatever the span and width: at most six labels, no date twice, none closer than a label.
TEST(LineChartScale, DateLabelsNeverRepeatNorCrowd) {
    const qint64 start = at(2026, 3, 1);
    for (qint64 length_days : {0, 1, 2, 5, 9, 13, 20, 31, 45, 90, 200, 400, 1000, 4000, 40000}) {
        for (double width : {100.0, 250.0, 420.0, 800.0, 1600.0}) {
            SCOPED_TRACE(
                QStringLiteral("%1 days, %2 px").arg(length_days).arg(width).toStdString());
            const TimeSpan span = *padded_span({start, start + length_days * DAY_MS});
            const auto ticks = date_ticks(span, width, LABEL, GAP, 6);
            EXPECT_LE(ticks.size(), 6u);
            EXPECT_FALSE(ticks.empty());
            std::set<QString> seen;
            for (std::size_t i = 0; i < ticks.size(); ++i) {
                EXPECT_TRUE(seen.insert(ticks[i].label).second) << ticks[i].label.toStdString();
                EXPECT_GE(ticks[i].at_ms, span.first_ms);
                EXPECT_LE(ticks[i].at_ms, span.last_ms);
                EXPECT_EQ(ticks[i].at_ms, ticks[i].date.startOfDay().toMSecsSinceEpoch());
                if (i > 0) {
                    const double px = double(ticks[i].at_ms - ticks[i - 1].at_ms) * width /
                                      double(span.last_ms - span.first_ms);
                    EXPECT_GE(px, LABEL + GAP);
                }
            }
        }
    }
}

TEST(LineChartScale, ValueTicksEveryTwenty) {
    EXPECT_EQ(value_ticks(), (std::vector<int>{0, 20, 40, 60, 80, 100}));
}

TEST(LineChartScale, SameDayPointsAreSpreadApart) {
    const struct {
        const char* name;
        std::vector<PlacedPoint> points;
        std::vector<double> expected;
    } cases[] = {
        {"same minute, three series", {{1, 100}, {1, 100}, {1, 100}}, {90, 100, 110}},
        {"same day, already apart", {{1, 100}, {1, 200}}, {100, 200}},
        // Neighbouring days on a year-long axis may touch: different days are left alone.
        {"different days", {{1, 100}, {2, 101}}, {100, 101}},
        {"given out of order", {{1, 130}, {1, 100}, {1, 104}}, {130, 97, 107}},
        // The spread pair comes within 7 px of the third point, which then joins it.
        {"a run that grows", {{1, 100}, {1, 100}, {1, 112}}, {94, 104, 114}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> xs = spread_same_day(c.points, 10);
        ASSERT_EQ(xs.size(), c.expected.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.expected[i], 1e-9) << i;
    }
}

TEST(LineChartScale, NearestPointWithinTheRadius) {
    const std::vector<QPointF> points{{10, 10}, {24, 10}, {30, 30}, {50, 50}};
    const struct {
        QPointF at;
        std::optional<std::size_t> expected;
    } cases[] = {
        {{11, 11}, 0},
        {{24, 12}, 1},
        {{30, 22}, 2},             // 8 px from the third point, 13 from the second
        {{17, 10}, 0},             // equally near two points: the earlier
        {{40, 40}, std::nullopt},  // 14 px from the two nearest
        {{58, 50}, 3},             // exactly the radius
        {{58.1, 50}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        EXPECT_EQ(nearest_point(points, c.at, 8), c.expected);
    }
    EXPECT_EQ(nearest_point({}, {0, 0}, 8), std::nullopt);
}
