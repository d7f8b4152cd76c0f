#include "widgets/line_chart_scale.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <numeric>

namespace quelvo::chart {

namespace {

// A way of stepping along the calendar: the first mark on or after a date, and the next one.
struct CalendarStep {
    std::function<QDate(const QDate&)> first_on_or_after;
    std::function<QDate(const QDate&)> next;
};

CalendarStep days(int n) {
    // Aligned on the day number, so the marks stay put while the span changes; a week's marks
    // fall on Mondays (Julian day numbers divisible by 7).
    return {[n](const QDate& d) {
                const qint64 jd = d.toJulianDay();
                return QDate::fromJulianDay(jd + (n - jd % n) % n);
            },
            [n](const QDate& d) { return d.addDays(n); }};
}

CalendarStep months(int n) {
    return {[n](const QDate& d) {
                QDate m(d.year(), d.month(), 1);
                if (m < d)
                    m = m.addMonths(1);
                while ((m.year() * 12 + m.month() - 1) % n != 0)
                    m = m.addMonths(1);
                return m;
            },
            [n](const QDate& d) { return d.addMonths(n); }};
}

CalendarStep years(int n) {
    return {[n](const QDate& d) {
                int y = d.year() + (d == QDate(d.year(), 1, 1) ? 0 : 1);
                y += (n - y % n) % n;
                return QDate(y, 1, 1);
            },
            [n](const QDate& d) { return d.addYears(n); }};
}

const std::vector<CalendarStep>& steps() {
    static const std::vector<CalendarStep> all = [] {
        std::vector<CalendarStep> list;
        for (int n : {1, 2, 3, 7, 14})
            list.push_back(days(n));
        for (int n : {1, 2, 3, 6})
            list.push_back(months(n));
        for (int n : {1, 2, 5, 10, 20, 50, 100})
            list.push_back(years(n));
        return list;
    }();
    return all;
}

qint64 midnight_ms(const QDate& date) {
    return date.startOfDay().toMSecsSinceEpoch();
}

// The marks of one step within `span`, or nullopt as soon as there are more than `max_labels`.
std::optional<std::vector<DateTick>> ticks_of(const CalendarStep& step, const TimeSpan& span,
                                              int max_labels) {
    std::vector<DateTick> ticks;
    const QDate first_day = QDateTime::fromMSecsSinceEpoch(span.first_ms).date();
    QDate d = step.first_on_or_after(first_day);
    if (midnight_ms(d) < span.first_ms)
        d = step.first_on_or_after(first_day.addDays(1));
    for (; d.isValid() && midnight_ms(d) <= span.last_ms; d = step.next(d)) {
        if (static_cast<int>(ticks.size()) == max_labels)
            return std::nullopt;
        ticks.push_back({midnight_ms(d), d, date_label(d)});
    }
    return ticks;
}

}  // namespace

std::optional<TimeSpan> padded_span(const std::vector<qint64>& times_ms) {
    if (times_ms.empty())
        return std::nullopt;
    const auto [lo, hi] = std::minmax_element(times_ms.begin(), times_ms.end());
    return TimeSpan{*lo - DAY_MS, *hi + DAY_MS};
}

QString date_label(const QDate& date) {
    // English month names whatever the system's language, as every other text here.
    return QLocale::c().toString(date, QStringLiteral("d MMM yyyy"));
}

std::vector<DateTick> date_ticks(const TimeSpan& span, double plot_width, double label_width,
                                 double gap, int max_labels) {
    if (span.last_ms <= span.first_ms || plot_width <= 0 || max_labels < 1)
        return {};
    const double px_per_ms = plot_width / static_cast<double>(span.last_ms - span.first_ms);
    for (const CalendarStep& step : steps()) {
        const auto ticks = ticks_of(step, span, max_labels);
        if (!ticks || ticks->empty())
            continue;
        bool apart = true;
        for (std::size_t i = 1; i < ticks->size() && apart; ++i)
            apart = static_cast<double>((*ticks)[i].at_ms - (*ticks)[i - 1].at_ms) * px_per_ms >=
                    label_width + gap;
        if (apart && label_width <= plot_width)
            return *ticks;
    }
    return {};
}

std::vector<int> value_ticks() {
    return {0, 20, 40, 60, 80, 100};
}

std::vector<double> spread_same_day(const std::vector<PlacedPoint>& points, double min_gap) {
    std::vector<double> xs(points.size());
    std::vector<std::size_t> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (points[a].day != points[b].day)
            return points[a].day < points[b].day;
        return points[a].x < points[b].x;
    });
    // Runs of points (positions in `order`) laid min_gap apart about the mean of their own x.
    struct Run {
        std::size_t begin;
        std::size_t end;
        double sum;
        double centre() const { return sum / static_cast<double>(end - begin); }
        double half_width(double gap) const {
            return static_cast<double>(end - begin - 1) * gap / 2.0;
        }
    };
    const double tolerance = min_gap * 1e-9;
    std::vector<Run> runs;
    for (std::size_t i = 0; i < order.size(); ++i) {
        runs.push_back({i, i + 1, points[order[i]].x});
        // A run that comes too near the one before it (on the same day) joins it; the joined
        // run may then come too near the one before that.
        while (runs.size() >= 2) {
            const Run& b = runs[runs.size() - 1];
            const Run& a = runs[runs.size() - 2];
            const bool same_day = points[order[a.begin]].day == points[order[b.begin]].day;
            const double space =
                (b.centre() - b.half_width(min_gap)) - (a.centre() + a.half_width(min_gap));
            if (!same_day || space >= min_gap - tolerance)
                break;
            const Run joined{a.begin, b.end, a.sum + b.sum};
            runs.pop_back();
            runs.back() = joined;
        }
    }
    for (const Run& run : runs) {
        const double first = run.centre() - run.half_width(min_gap);
        for (std::size_t i = run.begin; i < run.end; ++i)
            xs[order[i]] = first + static_cast<double>(i - run.begin) * min_gap;
    }
    return xs;
}

std::optional<std::size_t> nearest_point(const std::vector<QPointF>& points, QPointF at,
                                         double radius) {
    std::optional<std::size_t> best;
    double best_d2 = radius * radius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF d = points[i] - at;
        const double d2 = d.x() * d.x() + d.y() * d.y();
        if (d2 < best_d2 || (d2 == best_d2 && !best)) {
            best_d2 = d2;
            best = i;
        }
    }
    return best;
}

}  // namespace quelvo::chart
