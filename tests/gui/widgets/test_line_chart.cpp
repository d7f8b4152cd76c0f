// LineChart: its pixels (each series' colour at its points, the dashed reference line, sharp
// lines at 125, 150 and 200 %), the series filter, the point under the mouse, and the keys,
// focus ring and accessible value through the window system. (The offscreen platform has no
// accessibility bridge, so the value's change events cannot be watched here.)

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/focus_ring.h"
#include "widgets/line_chart.h"

#include <QAccessible>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QColor BLUE(QStringLiteral("#1565c0"));
const QColor GREEN(QStringLiteral("#2e7d32"));
const QColor REFERENCE(QStringLiteral("#c62828"));

QDateTime day(int d, int hour = 9) {
    return QDateTime(QDate(2026, 12, d), QTime(hour, 30));
}

// Financial Regulations on the 7th, 9th and 12th; Ethics on the 8th and 13th, and twice in
// the same minute as a Financial Regulations attempt on the 9th.
std::vector<LineChart::Series> two_series() {
    return {{QStringLiteral("Financial Regulations"),
             BLUE,
             {{day(12), 55}, {day(7), 40}, {day(9), 50}}},
            {QStringLiteral("Ethics"), GREEN, {{day(8), 90}, {day(9), 50}, {day(13), 72.5}}}};
}

struct ChartWindow {
    QWidget window;
    QPushButton* before = nullptr;
    LineChart* chart = nullptr;
    ChartWindow() {
        auto* column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Before"), &window);
        chart = new LineChart(&window);
        chart->setAccessibleName(QStringLiteral("Scores over time"));
        chart->set_reference_value(50);
        chart->set_series(two_series());
        column->addWidget(before);
        column->addWidget(chart);
        window.resize(700, 460);
    }
};

// Every colour in column `x` of `image` between device rows `top` and `bottom`.
std::set<QRgb> column_colours(const QImage& image, int x, int top, int bottom) {
    std::set<QRgb> colours;
    for (int y = top; y <= bottom; ++y)
        colours.insert(image.pixel(x, y));
    return colours;
}

}  // namespace

class TestLineChart : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void each_series_colour_at_its_points_and_the_dashed_line_at_fifty();
    void lines_stay_sharp_when_scaled_data();
    void lines_stay_sharp_when_scaled();
    void the_filter_refits_the_axis_and_keeps_the_colours();
    void the_mouse_finds_the_point_within_eight_pixels();
    void keys_walk_points_and_series_and_set_the_accessible_value();
};

void TestLineChart::initTestCase() {
    FocusRing::install();
}

void TestLineChart::each_series_colour_at_its_points_and_the_dashed_line_at_fifty() {
    ChartWindow w;
    QVERIFY(show_and_expose(&w.window));
    LineChart* chart = w.chart;
    const QImage image = chart->grab().toImage();
    for (std::size_t s = 0; s < 2; ++s) {
        const QColor colour = chart->series()[s].colour;
        for (std::size_t p = 0; p < chart->series()[s].points.size(); ++p) {
            const auto at = chart->position_of({s, p});
            QVERIFY(at);
            QCOMPARE(image.pixelColor(at->toPoint()), colour);
        }
    }
    // A star over each series' best point (the 12th's 55 and the 8th's 90), and over no other.
    const QColor star("#212121");
    const auto above = [&](std::size_t s, std::size_t p) {
        return image.pixelColor((*chart->position_of({s, p}) - QPointF(0, 11)).toPoint());
    };
    QCOMPARE(above(0, 2), star);
    QCOMPARE(above(1, 0), star);
    QVERIFY(above(0, 0) != star);
    QVERIFY(above(1, 2) != star);
    // The two attempts of the 9th in the same minute are both visible, side by side.
    const QPointF a = *chart->position_of({0, 1});
    const QPointF b = *chart->position_of({1, 1});
    QCOMPARE(a.y(), b.y());
    QVERIFY(std::abs(a.x() - b.x()) >= 10);

    // The reference line lies where a value of 50 is drawn, dashed: red and gaps in turn.
    const auto y = chart->reference_y();
    QVERIFY(y);
    QCOMPARE(*y, a.y());
    const QRectF plot = chart->plot_area();
    QCOMPARE(*y, (plot.top() + plot.bottom()) / 2);
    int red = 0;
    int changes = 0;
    bool was_red = false;
    // The right part of the plot, past the last point (a day of room on that side).
    const int row = static_cast<int>(std::floor(*y));
    for (int x = static_cast<int>(chart->position_of({1, 2})->x()) + 12;
         x < static_cast<int>(plot.right()); ++x) {
        const bool is_red = image.pixelColor(x, row) == REFERENCE;
        red += is_red;
        changes += is_red != was_red;
        was_red = is_red;
    }
    QVERIFY2(red > 10, qPrintable(QString::number(red)));
    QVERIFY2(changes >= 4, qPrintable(QString::number(changes)));
    // The grid line at 80 is drawn, one line of pixels, across the plot.
    const int grid = static_cast<int>(std::floor(plot.bottom() - plot.height() * 0.8));
    QCOMPARE(image.pixelColor(static_cast<int>(plot.right()) - 3, grid), QColor("#e0e0e0"));
    QCOMPARE(image.pixelColor(static_cast<int>(plot.right()) - 3, grid + 2), QColor("#ffffff"));
}

void TestLineChart::lines_stay_sharp_when_scaled_data() {
    QTest::addColumn<double>("ratio");
    QTest::newRow("125 %") << 1.25;
    QTest::newRow("150 %") << 1.5;
    QTest::newRow("200 %") << 2.0;
}

// Drawn at a scaling, a column of the plot clear of the lines holds only the background, the
// grid's grey and the reference line's red: no line is smeared over two half-lit rows.
void TestLineChart::lines_stay_sharp_when_scaled() {
    QFETCH(double, ratio);
    ChartWindow w;
    QVERIFY(show_and_expose(&w.window));
    LineChart* chart = w.chart;
    QImage image((QSizeF(chart->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    chart->render(&image);
    const QRectF plot = chart->plot_area();
    // Between the last point and the right end of the plot.
    const int x = static_cast<int>((plot.right() - 4) * ratio);
    const int top = static_cast<int>((plot.top() - 2) * ratio);
    const int bottom = static_cast<int>((plot.bottom() - 3) * ratio);
    const std::set<QRgb> colours = column_colours(image, x, top, bottom);
    QVERIFY(colours.count(QColor("#ffffff").rgb()));
    QVERIFY(colours.count(QColor("#e0e0e0").rgb()));
    for (QRgb c : colours)
        QVERIFY2(
            c == QColor("#ffffff").rgb() || c == QColor("#e0e0e0").rgb() || c == REFERENCE.rgb(),
            qPrintable(QColor(c).name()));
    // Each grid line (20 to 100) is as many device pixels thick as the others.
    std::vector<int> runs;
    for (int y = top, run = 0; y <= bottom + 1; ++y) {
        if (y <= bottom && image.pixel(x, y) == QColor("#e0e0e0").rgb()) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    const int thickness = static_cast<int>(std::max(1.0, std::round(ratio)));
    QCOMPARE(runs, std::vector<int>(5, thickness));
    // The reference line is as thick as 2 px scaled, to the device pixel: red rows in a block.
    int red_rows = 0;
    for (int y = static_cast<int>(plot.top() * ratio); y < plot.bottom() * ratio; ++y) {
        int red = 0;
        for (int px = static_cast<int>(plot.left() * ratio); px < plot.right() * ratio; ++px)
            red += image.pixel(px, y) == REFERENCE.rgb();
        red_rows += red > 20;
    }
    QCOMPARE(red_rows, static_cast<int>(std::round(2 * ratio)));
}

void TestLineChart::the_filter_refits_the_axis_and_keeps_the_colours() {
    LineChart chart;
    auto series = two_series();
    series[1].colour = QColor();  // the chart's own colour
    series.push_back({QStringLiteral("Leadership"), QColor(), {{day(20), 30}}});
    chart.set_series(series);
    QCOMPARE(chart.colour_of(QStringLiteral("Financial Regulations")), BLUE);
    const QColor own = chart.colour_of(QStringLiteral("Ethics"));
    QVERIFY(own.isValid());
    QVERIFY(own != BLUE && own != REFERENCE);
    QVERIFY(chart.colour_of(QStringLiteral("Leadership")) != own);
    QVERIFY(!chart.colour_of(QStringLiteral("Nursing")).isValid());

    const qint64 day_ms = chart::DAY_MS;
    QCOMPARE(chart.time_span()->first_ms, day(7).toMSecsSinceEpoch() - day_ms);
    QCOMPARE(chart.time_span()->last_ms, day(20).toMSecsSinceEpoch() + day_ms);
    chart.show_only(QStringLiteral("Ethics"));
    QVERIFY(!chart.is_shown(0) && chart.is_shown(1) && !chart.is_shown(2));
    QCOMPARE(chart.time_span()->first_ms, day(8).toMSecsSinceEpoch() - day_ms);
    QCOMPARE(chart.time_span()->last_ms, day(13).toMSecsSinceEpoch() + day_ms);
    QVERIFY(!chart.position_of({0, 0}));
    QCOMPARE(chart.colour_of(QStringLiteral("Ethics")), own);
    chart.show_only(QString());
    QCOMPARE(chart.time_span()->last_ms, day(20).toMSecsSinceEpoch() + day_ms);
}

void TestLineChart::the_mouse_finds_the_point_within_eight_pixels() {
    ChartWindow w;
    QVERIFY(show_and_expose(&w.window));
    LineChart* chart = w.chart;
    QWindow* window = w.window.windowHandle();
    const QPointF point = *chart->position_of({1, 0});  // Ethics, 8 Dec, 90
    const auto move_to = [&](QPointF at) {
        QTest::mouseMove(window, chart->mapTo(&w.window, at.toPoint()));
        pump_events();
    };
    move_to(point + QPointF(14, 0));
    QVERIFY(!chart->current());
    move_to(point + QPointF(6, 0));
    QCOMPARE(chart->current(), std::optional<LineChart::Current>({1, 0}));
    QCOMPARE(chart->current_text(), QStringLiteral("Ethics, 8 Dec 2026, 90 %"));
    // The readout is drawn beside the point while the mouse is there.
    const QImage shown = chart->grab().toImage();
    move_to(point + QPointF(0, 60));
    const QImage gone = chart->grab().toImage();
    QVERIFY(shown != gone);
}

void TestLineChart::keys_walk_points_and_series_and_set_the_accessible_value() {
    ChartWindow w;
    w.window.show();
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    LineChart* chart = w.chart;
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(chart);
    QVERIFY(access);
    QCOMPARE(access->role(), QAccessible::Chart);
    QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Scores over time"));
    QVERIFY(access->text(QAccessible::Value).isEmpty());

    // Tab from the button before it: the chart takes the focus, shows the ring, and reads
    // out the latest point of its first series.
    w.before->setFocus();
    key_through_window(w.before, Qt::Key_Tab);
    QVERIFY(chart->hasFocus());
    QVERIFY(FocusRing::rings(chart));
    QCOMPARE(access->text(QAccessible::Value),
             QStringLiteral("Financial Regulations, 12 Dec 2026, 55 %"));

    const struct {
        Qt::Key key;
        const char* value;
    } steps[] = {
        {Qt::Key_Left, "Financial Regulations, 9 Dec 2026, 50 %"},
        {Qt::Key_Home, "Financial Regulations, 7 Dec 2026, 40 %"},
        {Qt::Key_Left, "Financial Regulations, 7 Dec 2026, 40 %"},  // the first stays
        {Qt::Key_Down, "Ethics, 8 Dec 2026, 90 %"},                 // nearest in time
        {Qt::Key_Down, "Ethics, 8 Dec 2026, 90 %"},                 // no series below
        {Qt::Key_End, "Ethics, 13 Dec 2026, 72.5 %"},
        {Qt::Key_Right, "Ethics, 13 Dec 2026, 72.5 %"},
        {Qt::Key_Up, "Financial Regulations, 12 Dec 2026, 55 %"},
        {Qt::Key_Right, "Financial Regulations, 12 Dec 2026, 55 %"},
    };
    for (const auto& step : steps) {
        key_through_window(chart, step.key);
        QCOMPARE(access->text(QAccessible::Value), QString::fromUtf8(step.value));
    }
    // Filtered to Ethics, the keys stay on its line.
    chart->show_only(QStringLiteral("Ethics"));
    QVERIFY(access->text(QAccessible::Value).isEmpty());
    key_through_window(chart, Qt::Key_Home);
    QCOMPARE(access->text(QAccessible::Value), QStringLiteral("Ethics, 8 Dec 2026, 90 %"));
    key_through_window(chart, Qt::Key_Up);
    QCOMPARE(access->text(QAccessible::Value), QStringLiteral("Ethics, 8 Dec 2026, 90 %"));
    // Tab goes on to the next control: the chart keeps no other key.
    key_through_window(chart, Qt::Key_Tab);
    QVERIFY(!chart->hasFocus());
}

QTEST_MAIN(TestLineChart)
#include "test_line_chart.moc"
