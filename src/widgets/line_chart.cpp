/*
 * Draws series of dated values on a 0 to 100 scale and lets one point be picked by mouse or arrow
 * keys and read out. The setters change the state and either mark the layout stale or just ask for
 * a repaint. _lay_out then works out the plot rectangle, date ticks and point positions once, when
 * painting, hit testing or a position query first needs them. series_, instants_ and shown_ share
 * one index, and positions_ uses it too once laid out. The picked point changes through
 * set_current, which checks it and tells the view, the signal and the accessible text together.
 */
#include "widgets/line_chart.h"

#include "widgets/line_chart_accessible.h"
#include "widgets/line_chart_drawing.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace quelvo {

namespace {

const QColor BACKGROUND(QStringLiteral("#ffffff"));
const QColor FRAME(QStringLiteral("#bdbdbd"));
const QColor GRID(QStringLiteral("#e0e0e0"));
const QColor AXIS(QStringLiteral("#616161"));
const QColor TEXT(QStringLiteral("#212121"));
const QColor REFERENCE(QStringLiteral("#c62828"));
const QColor BEST_MARK(QStringLiteral("#212121"));

// Some literal offsets below go with these sizes: the best mark sits 11 px above its point (7 +
// 4), the top margin keeps 20 px for it, and the readout box starts 22 px up to clear it. A change
// of either radius affects all three.
constexpr double DOT_RADIUS = 4;
constexpr double LINE_WIDTH = 2;
constexpr double LABEL_GAP = 16;  // px between two date labels at least
constexpr int MAX_DATE_LABELS = 6;
constexpr double PAD = 8;
constexpr double STAR_RADIUS = 7;

// Strong colours that stay apart from one another and from the red reference line on white;
// further series take hues a golden angle apart.
QColor own_colour(std::size_t n) {
    static const QColor base[] = {
        QColor("#1565c0"), QColor("#2e7d32"), QColor("#ef6c00"), QColor("#6a1b9a"),
        QColor("#00838f"), QColor("#ad1457"), QColor("#5d4037"), QColor("#827717"),
        QColor("#283593"), QColor("#00695c"),
    };
    constexpr std::size_t count = sizeof(base) / sizeof(base[0]);
    if (n < count)
        return base[n];
    // For n = 10 this gives hue 20 and value 170, for n = 11 hue 157 and value 190, for n = 12 hue
    // 295 and value 150. The changing value helps to separate hues that come close to each other
    // later on.
    const int hue = static_cast<int>((n - count) * 137.508 + 20) % 360;
    return QColor::fromHsv(hue, 230, 150 + static_cast<int>(n % 3) * 20);
}

QString default_format(double value) {
    // "55 %", "72.5 %": one decimal where there is one.
    return QLocale::c().toString(value, 'f', std::round(value) == value ? 0 : 1) +
           QStringLiteral(" %");
}

// The widest date label of the widget's font: a day of two digits in the widest month.
double widest_date_label(const QFontMetricsF& fm) {
    double widest = 0;
    // Day 28 exists in every month, so each date built here is valid.
    for (int month = 1; month <= 12; ++month)
        widest = std::max(widest, fm.horizontalAdvance(chart::date_label(QDate(2000, month, 28))));
    return widest;
}

}  // namespace

LineChart::LineChart(QWidget* parent) : QWidget(parent), format_(default_format) {
    LineChartAccessible::install_factory();
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // show the readout.
    setMouseTracking(true);
    // This promises Qt that every pixel is painted, so paintEvent has to fill the whole widget
    // before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Replaces all the data. The order matters: sorting fills instants_ for the new series, shown_
// gets its new size, and only then is the span fitted, which reads both. An earlier show_only is
// dropped, since every series is shown again.
void LineChart::set_series(std::vector<Series> series) {
    series_ = std::move(series);
    for (std::size_t i = 0; i < series_.size(); ++i) {
        Series& s = series_[i];
        if (!s.colour.isValid())
            s.colour = own_colour(i);
    }
    _sort_points();
    shown_.assign(series_.size(), true);
    // The old series and point numbers mean nothing in the new data.
    set_current(std::nullopt);
    _fit_span();
}

// Puts each series in time order and builds instants_ to match, so that instants_[i][p] belongs to
// series_[i].points[p]. Layout and keyboard moves rely on this pairing, so points must not be
// reordered or changed in number without running this again.
void LineChart::_sort_points() {
    // Local dates and times are worked out once here: each costs a time-zone conversion.
    instants_.assign(series_.size(), {});
    for (std::size_t i = 0; i < series_.size(); ++i) {
        std::vector<Point>& points = series_[i].points;
        std::vector<std::pair<qint64, std::size_t>> order;
        order.reserve(points.size());
        for (std::size_t p = 0; p < points.size(); ++p)
            order.emplace_back(points[p].when.toMSecsSinceEpoch(), p);
        // Only the time is compared, and the sort is stable, so points with the same instant stay
        // in the order they were given in.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Point> sorted;
        sorted.reserve(points.size());
        for (const auto& [ms, p] : order) {
            sorted.push_back(points[p]);
            instants_[i].push_back({ms, sorted.back().when.date().toJulianDay()});
        }
        points = std::move(sorted);
    }
}

QColor LineChart::colour_of(const QString& name) const {
    for (const Series& s : series_) {
        if (s.name == name)
            return s.colour;
    }
    return {};
}

// An empty name shows every series, and a name that matches none hides them all. The time axis is
// fitted again to what remains, so hiding a series can stretch the others.
void LineChart::show_only(const QString& name) {
    for (std::size_t i = 0; i < series_.size(); ++i)
        shown_[i] = name.isEmpty() || series_[i].name == name;
    // The picked point must belong to a shown series: hidden ones get no positions, and the
    // readout would index an empty list.
    if (current_ && !shown_[current_->series])
        set_current(std::nullopt);
    _fit_span();
}

bool LineChart::is_shown(std::size_t series) const {
    return series < shown_.size() && shown_[series];
}

void LineChart::set_titles(const QString& title, const QString& x_title, const QString& y_title) {
    title_ = title;
    x_title_ = x_title;
    y_title_ = y_title;
    // Titles take room from the plot, so the layout has to be worked out again and not just
    // repainted.
    _invalidate();
}

void LineChart::set_reference_value(std::optional<double> value) {
    reference_ = value;
    // The line takes no room of its own, so the layout stays valid.
    update();
}

void LineChart::set_value_format(std::function<QString(double)> format) {
    // An empty function brings back the default format, so format_ can be called without a check.
    format_ = format ? std::move(format) : default_format;
    // The picked point is the same but its text may not be, so listeners are told to read it
    // again.
    emit current_changed();
    update();
}

// A point that does not exist or is hidden counts as no point. The series number is checked first
// because the two later tests index with it.
void LineChart::set_current(std::optional<Current> current) {
    if (current && (current->series >= series_.size() || !shown_[current->series] ||
                    current->point >= series_[current->series].points.size()))
        current.reset();
    // Stopping here keeps repeated mouse moves over one point from repainting and announcing it
    // again.
    if (current == current_)
        return;
    // Stored before the signal, so that a slot calling current_text gets the new point.
    current_ = current;
    update();
    emit current_changed();
    LineChartAccessible::notify_value(this, current_text());
}

QString LineChart::current_text() const {
    if (!current_)
        return {};
    const Series& s = series_[current_->series];
    const Point& p = s.points[current_->point];
    return s.name + QStringLiteral(", ") + chart::date_label(p.when.date()) + QStringLiteral(", ") +
           format_(p.value);
}

std::optional<QPointF> LineChart::position_of(Current point) const {
    _lay_out();
    // Hidden series have an empty position list after layout, so they fail the size test as well.
    if (point.series >= positions_.size() || point.point >= positions_[point.series].size() ||
        !shown_[point.series])
        return std::nullopt;
    return positions_[point.series][point.point];
}

QRectF LineChart::plot_area() const {
    _lay_out();
    return plot_;
}

std::optional<double> LineChart::reference_y() const {
    if (!reference_)
        return std::nullopt;
    _lay_out();
    return _y_of(*reference_);
}

QSize LineChart::sizeHint() const {
    return {640, 400};
}

QSize LineChart::minimumSizeHint() const {
    return {320, 240};
}

void LineChart::_invalidate() {
    laid_out_ = false;
    update();
}

// The span covers the shown series only. It has to be refreshed whenever the data or the choice of
// series changes, as the layout takes its horizontal scale from it.
void LineChart::_fit_span() {
    std::vector<qint64> times;
    for (std::size_t i : _shown_series()) {
        for (const Instant& t : instants_[i])
            times.push_back(t.ms);
    }
    span_ = chart::padded_span(times);
    _invalidate();
}

// Series without points are left out as well, so callers may take the first point or size() - 1 of
// any series returned.
std::vector<std::size_t> LineChart::_shown_series() const {
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < series_.size(); ++i) {
        if (shown_[i] && !series_[i].points.empty())
            shown.push_back(i);
    }
    return shown;
}

std::optional<std::size_t> LineChart::_best_point(std::size_t series) const {
    const auto& points = series_[series].points;
    if (points.empty())
        return std::nullopt;
    // The first of equally good points: the day the score was first reached.
    std::size_t best = 0;
    // For values 70, 85, 85 the result is index 1, since an equal value does not replace the best
    // so far.
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (points[i].value > points[best].value)
            best = i;
    }
    return best;
}

// Works inwards from the widget's edges, adding room for each title only when it is set. The size
// is kept to at least 1 px each way, so a tiny widget does not give a negative plot.
QRectF LineChart::_plot_rect() const {
    const QFontMetricsF fm(font());
    const double line = fm.height();
    double top = PAD + line / 2;  // room for the top value label
    if (!title_.isEmpty())
        top = PAD +
              QFontMetricsF(QFont(font().family(), font().pointSize(), QFont::Bold)).height() + PAD;
    // The mark's centre is 11 px above the point and its radius is 7, so it reaches 18 px up,
    // within the 20 kept here.
    top = std::max(top, PAD + 20);  // a best mark over a point at 100 stays inside
    double left = PAD + fm.horizontalAdvance(QStringLiteral("100")) + 6;
    if (!y_title_.isEmpty())
        left += line + 4;
    double bottom = PAD + line + 6;
    if (!x_title_.isEmpty())
        bottom += line + 2;
    // Half a date label on the right, for a mark near the end of the axis.
    const double right = PAD + widest_date_label(fm) / 2;
    return QRectF(left, top, std::max(1.0, width() - left - right),
                  std::max(1.0, height() - top - bottom));
}

double LineChart::_x_of(qint64 ms) const {
    // Without a span, or with one of no length, the division below would fail, so everything goes
    // to the middle.
    if (!span_ || span_->last_ms <= span_->first_ms)
        return plot_.center().x();
    // With the plot starting at 50 and 400 wide, a time a quarter of the way through the span
    // lands at 50 + 100 = 150.
    return plot_.left() + plot_.width() * static_cast<double>(ms - span_->first_ms) /
                              static_cast<double>(span_->last_ms - span_->first_ms);
}

// Zero is the bottom edge and 100 the top. With the bottom at 300 and a height of 200, 75 gives
// 150, while 120 is held at the top edge, 100.
double LineChart::_y_of(double value) const {
    return plot_.bottom() - plot_.height() * std::clamp(value, 0.0, 100.0) / 100.0;
}

void LineChart::_lay_out() const {
    if (laid_out_)
        return;
    laid_out_ = true;
    // Has to come before the ticks and positions, as _x_of and _y_of read plot_.
    plot_ = _plot_rect();
    const QFontMetricsF fm(font());
    ticks_ = span_ ? chart::date_ticks(*span_, plot_.width(), widest_date_label(fm), LABEL_GAP,
                                       MAX_DATE_LABELS)
                   : std::vector<chart::DateTick>{};
    positions_.assign(series_.size(), {});
    // placed and which grow together: entry i of which says whose point entry i of placed is, so
    // that the adjusted x values can be put back under their series.
    std::vector<chart::PlacedPoint> placed;
    std::vector<Current> which;
    for (std::size_t s : _shown_series()) {
        const auto& points = series_[s].points;
        positions_[s].resize(points.size());
        for (std::size_t p = 0; p < points.size(); ++p) {
            placed.push_back({instants_[s][p].day, _x_of(instants_[s][p].ms)});
            which.push_back({s, p});
        }
    }
    // The distance passed is 2 * 4 + 2 = 10 px, a dot's diameter and a gap of 2.
    const std::vector<double> xs = chart::spread_same_day(placed, 2 * DOT_RADIUS + 2);
    for (std::size_t i = 0; i < which.size(); ++i) {
        const Point& point = series_[which[i].series].points[which[i].point];
        positions_[which[i].series][which[i].point] = QPointF(xs[i], _y_of(point.value));
    }
}

// Layers go from back to front, with the readout last so that no line crosses it. Smoothing is
// switched on only after the frame and axes, whose lines are placed on whole pixels.
void LineChart::paintEvent(QPaintEvent*) {
    _lay_out();
    QPainter painter(this);
    painter.fillRect(rect(), BACKGROUND);
    chart::crisp_line(painter, true, 0.5, 0, width(), FRAME);
    chart::crisp_line(painter, true, height() - 0.5, 0, width(), FRAME);
    chart::crisp_line(painter, false, 0.5, 0, height(), FRAME);
    chart::crisp_line(painter, false, width() - 0.5, 0, height(), FRAME);
    _paint_axes(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    _paint_series(painter);
    _paint_readout(painter);
}

void LineChart::_paint_axes(QPainter& painter) const {
    const QFontMetricsF fm(font());
    painter.setFont(font());
    if (!title_.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(TEXT);
        painter.drawText(QRectF(PAD, PAD, width() - 2 * PAD, plot_.top() - 2 * PAD),
                         Qt::AlignCenter, title_);
        painter.setFont(font());
    }
    // The value grid and its labels.
    painter.setPen(TEXT);
    for (int v : chart::value_ticks()) {
        const double y = _y_of(v);
        // At 0 the axis itself is drawn later, so no grid line is needed there.
        if (v > 0)
            chart::crisp_line(painter, true, y, plot_.left(), plot_.right(), GRID);
        const QRectF label(0, y - fm.height() / 2, plot_.left() - 6, fm.height());
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    if (!y_title_.isEmpty()) {
        painter.save();
        // After the turn, x runs up the screen, so starting at minus half the text's width centres
        // it on the plot's height.
        painter.translate(PAD + fm.ascent(), plot_.center().y());
        painter.rotate(-90);
        painter.drawText(QPointF(-fm.horizontalAdvance(y_title_) / 2, 0), y_title_);
        painter.restore();
    }
    // The date marks, each label centred under its mark, kept inside the widget and clear of
    // the value labels (the "0" reaches below the axis); a label pushed too near the one
    // before it is left out.
    const double first_left = plot_.left() - 6;
    double last_right = -1e9;
    for (const chart::DateTick& tick : ticks_) {
        const double x = _x_of(tick.at_ms);
        chart::crisp_line(painter, false, x, plot_.bottom(), plot_.bottom() + 5, AXIS);
        const double w = fm.horizontalAdvance(tick.label);
        // The left limit is applied last and wins if both cannot be kept. In a widget 640 wide, a
        // label 50 wide under x = 620 would start at 595 and is moved to 582.
        const double left = std::max(first_left, std::min(x - w / 2, width() - PAD - w));
        // The gap asked for is 8 px: after a label ending at 200, one starting at 206 is skipped.
        // Its mark is already drawn and stays.
        if (left < last_right + LABEL_GAP / 2)
            continue;
        painter.drawText(QPointF(left, plot_.bottom() + 6 + fm.ascent()), tick.label);
        last_right = left + w;
    }
    if (!x_title_.isEmpty())
        painter.drawText(
            QRectF(plot_.left(), plot_.bottom() + 6 + fm.height() + 2, plot_.width(), fm.height()),
            Qt::AlignCenter, x_title_);
    chart::crisp_line(painter, false, plot_.left(), plot_.top(), plot_.bottom(), AXIS);
    chart::crisp_line(painter, true, plot_.bottom(), plot_.left(), plot_.right(), AXIS);
    if (reference_) {
        // On whole device pixels, as the grid lines.
        const chart::Band band = chart::crisp_band(painter, _y_of(*reference_), 2);
        QPen dashed(REFERENCE, band.thickness, Qt::DashLine);
        // Qt's default square cap would lengthen each dash and eat into the gaps.
        dashed.setCapStyle(Qt::FlatCap);
        painter.setPen(dashed);
        // A pen is centred on its line, so the line runs through the middle of the band.
        const double y = band.start + band.thickness / 2;
        painter.drawLine(QPointF(plot_.left(), y), QPointF(plot_.right(), y));
    }
}

void LineChart::_paint_series(QPainter& painter) const {
    const double ratio = chart::device_ratio(painter);
    const std::vector<std::size_t> shown = _shown_series();
    for (std::size_t s : shown) {
        const auto& pos = positions_[s];
        painter.setPen(chart::hairline(series_[s].colour));
        painter.drawLines(chart::thick_line(pos, LINE_WIDTH, ratio));
        // This refers to an entry in the cache, which the next _sprite call may clear or add to,
        // so it is used up before then.
        const QPixmap& dot = _sprite(series_[s].colour, ratio, false);
        for (const QPointF& p : pos)
            chart::draw_sprite(painter, dot, p, ratio);
    }
    // The best marks over every line, so that no line hides one.
    const QPixmap& best_mark = _sprite(BEST_MARK, ratio, true);
    for (std::size_t s : shown) {
        if (const auto best = _best_point(s))
            chart::draw_sprite(painter, best_mark, positions_[s][*best] - QPointF(0, 11), ratio);
    }
}

// Marks are drawn once per colour and shape and then reused, with keys such as "#1565c0o" for a
// dot and "#1565c0*" for a star. The cache holds one device ratio at a time and is emptied when
// the ratio changes, for instance on another screen.
const QPixmap& LineChart::_sprite(const QColor& colour, double ratio, bool star_shape) const {
    if (sprite_ratio_ != ratio) {
        sprites_.clear();
        sprite_ratio_ = ratio;
    }
    const QString key = colour.name() + (star_shape ? u'*' : u'o');
    auto found = sprites_.find(key);
    if (found == sprites_.end())
        found = sprites_.insert(
            key, chart::mark_sprite(colour, BACKGROUND, star_shape ? STAR_RADIUS : DOT_RADIUS + 0.5,
                                    star_shape, ratio));
    return *found;
}

void LineChart::_paint_readout(QPainter& painter) const {
    if (!current_ || !(hasFocus() || hovering_))
        return;
    // Safe to index only because paintEvent has laid out first and the picked point is always in a
    // shown series.
    const QPointF at = positions_[current_->series][current_->point];
    painter.setPen(QPen(TEXT, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, DOT_RADIUS + 4, DOT_RADIUS + 4);

    const QString text = current_text();
    const QFontMetricsF fm(font());
    const QSizeF size(fm.horizontalAdvance(text) + 12, fm.height() + 8);
    // Above the point, or below it near the top; inside the plot where it fits.
    double top = at.y() - 22 - size.height();
    // With the point at y = 100 and a box 24 high, the top would be 54. If the plot starts at 60,
    // the box goes below instead, at 114, clear of the ring of radius 8.
    if (top < plot_.top())
        top = at.y() + 14;
    const double left = std::clamp(at.x() - size.width() / 2, 1.0, width() - size.width() - 1);
    const QRectF box(QPointF(left, top), size);
    painter.setPen(QPen(series_[current_->series].colour, 1.5));
    painter.setBrush(BACKGROUND);
    painter.drawRoundedRect(box, 3, 3);
    painter.setPen(TEXT);
    painter.drawText(box, Qt::AlignCenter, text);
}

void LineChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt repaints a resized widget by itself, so marking the layout stale is enough.
    laid_out_ = false;
}

void LineChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Margins and date labels are measured in the font, so the whole layout depends on it.
    if (event->type() == QEvent::FontChange)
        _invalidate();
}

void LineChart::mouseMoveEvent(QMouseEvent* event) {
    _lay_out();
    std::vector<QPointF> points;
    std::vector<Current> which;
    for (std::size_t s : _shown_series()) {
        for (std::size_t p = 0; p < positions_[s].size(); ++p) {
            points.push_back(positions_[s][p]);
            which.push_back({s, p});
        }
    }
    // The index found refers to points, and which turns it back into a series and point. When
    // nothing is near, the picked point is kept, so the arrow keys carry on from it.
    const auto found = chart::nearest_point(points, event->position(), POINT_RADIUS);
    const bool was_hovering = hovering_;
    hovering_ = found.has_value();
    if (found)
        set_current(which[*found]);
    // Needed even after set_current, which does nothing when the pointer comes back to the point
    // already picked.
    if (hovering_ != was_hovering)
        update();  // the readout shows or goes
    QWidget::mouseMoveEvent(event);
}

void LineChart::leaveEvent(QEvent* event) {
    // update() only schedules the repaint, so it will see the flag cleared below.
    if (hovering_)
        update();
    hovering_ = false;
    QWidget::leaveEvent(event);
}

void LineChart::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Arrow keys on the keypad carry this modifier and are accepted. Combinations with
            // Shift, Ctrl or Alt go on to the base class.
            if (event->modifiers() & ~Qt::KeypadModifier)
                break;
            _move(event->key());
            event->accept();
            return;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

// Left and Right stop at the ends of a series, and Up and Down stop at the first and last shown
// series; nothing wraps round. A step that leads nowhere ends in set_current with an unchanged
// point, or returns early.
void LineChart::_move(int key) {
    const std::vector<std::size_t> shown = _shown_series();
    if (shown.empty())
        return;
    // With nothing picked, Home starts at the oldest point of the first shown series and every
    // other key at its latest.
    if (!current_) {
        const std::size_t s = shown.front();
        set_current(Current{s, key == Qt::Key_Home ? 0 : series_[s].points.size() - 1});
        return;
    }
    Current next = *current_;
    const std::size_t count = series_[next.series].points.size();
    switch (key) {
        case Qt::Key_Left:
            // The index is unsigned, so 0 must not be decremented.
            next.point = next.point > 0 ? next.point - 1 : 0;
            break;
        case Qt::Key_Right:
            next.point = std::min(next.point + 1, count - 1);
            break;
        case Qt::Key_Home:
            next.point = 0;
            break;
        case Qt::Key_End:
            next.point = count - 1;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const auto here = std::find(shown.begin(), shown.end(), next.series);
            // Signed, so that going up from the first series gives -1 and is caught below.
            const std::ptrdiff_t i = here - shown.begin() + (key == Qt::Key_Down ? 1 : -1);
            if (i < 0 || i >= static_cast<std::ptrdiff_t>(shown.size()))
                return;
            // The point of the other series nearest in time to this one.
            const qint64 when = instants_[next.series][next.point].ms;
            // The time had to be read before this line, since it is looked up by the old series
            // number.
            next.series = shown[static_cast<std::size_t>(i)];
            const auto& times = instants_[next.series];
            std::size_t nearest = 0;
            for (std::size_t p = 1; p < times.size(); ++p) {
                // From time 100, with points at 40, 90 and 130, the distances are 60, 10 and 30,
                // so index 1 is taken. On a tie the earlier point stays.
                if (std::abs(times[p].ms - when) < std::abs(times[nearest].ms - when))
                    nearest = p;
            }
            next.point = nearest;
            break;
        }
        default:
            return;
    }
    set_current(next);
}

void LineChart::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A point to read out from the start: the latest of the first series shown.
    if (!current_)
        _move(Qt::Key_End);
    // The readout depends on the focus, so it must be repainted even when the picked point was
    // kept from before.
    update();
}

void LineChart::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace quelvo
