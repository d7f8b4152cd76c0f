#pragma once

// The arithmetic of the line chart, apart from any widget: which dates the time axis labels,
// where same-day points go so that none hides another, and which point lies under the mouse.
// Times are milliseconds since the epoch; days are the local calendar days of those times.

#include <QDate>
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace quelvo::chart {

constexpr qint64 DAY_MS = 24LL * 60 * 60 * 1000;

// A span of time shown on the x axis, first <= last.
struct TimeSpan {
    qint64 first_ms = 0;
    qint64 last_ms = 0;
};

// The span of the earliest and latest of `times_ms` with one day of room on either side, so
// that a single attempt (or one day of them) sits inside the axis rather than on its ends;
// nullopt for no times.
std::optional<TimeSpan> padded_span(const std::vector<qint64>& times_ms);

// One labelled mark of the time axis: local midnight of `date`.
struct DateTick {
    qint64 at_ms = 0;
    QDate date;
    QString label;  // "20 Dec 2026"
};

// The label of a date on the axis and in the readout: "5 Dec 2026".
QString date_label(const QDate& date);

// The time axis's marks for `span` on a plot `plot_width` px wide: the finest of the steps
// 1, 2, 3, 7 and 14 days, 1, 2, 3 and 6 months and 1, 2, 5, 10, 20, 50 and 100 years whose
// marks number at most `max_labels` and lie at least `label_width` + `gap` px apart, so that
// their labels neither repeat a date nor overlap. Empty when not even one label fits.
std::vector<DateTick> date_ticks(const TimeSpan& span, double plot_width, double label_width,
                                 double gap, int max_labels);

// The values labelled on the y axis: 0, 20, ... 100.
std::vector<int> value_ticks();

// A point as placed on the plot, for spreading: its day and its x in px.
struct PlacedPoint {
    qint64 day = 0;  // any number that is equal for points of one calendar day
    double x = 0;
};

// The x of each point after spreading: points of one day that lie closer than `min_gap` px to
// one another are laid `min_gap` apart, in their order along the axis (ties in the order
// given), centred where they were; every other point keeps its x.
std::vector<double> spread_same_day(const std::vector<PlacedPoint>& points, double min_gap);

// The index of the point of `points` nearest to `at` within `radius` px (the earlier one of
// equally near points), or nullopt when none is that near.
std::optional<std::size_t> nearest_point(const std::vector<QPointF>& points, QPointF at,
                                         double radius);

}  // namespace quelvo::chart
