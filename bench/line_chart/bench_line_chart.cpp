// Painting the line chart of 20 series of 10 points each (200 points over two months, some of
// them on the same day) at the size My Progress gives it in a 1920 x 1080 window: a repaint,
// a repaint at 150 % scaling, and a paint after new data (working out the axis and the
// points' places first). Prints the upper median of 101 rounds of each, in milliseconds of
// wall-clock time and of the thread's CPU time.

#include "bench/support/bench_timing.h"
#include "widgets/line_chart.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <ctime>

using namespace quelvo;

namespace {

constexpr int SERIES = 20;
constexpr int POINTS = 10;
constexpr int ROUNDS = 101;
const QSize CHART_SIZE(1100, 520);

std::vector<LineChart::Series> data() {
    std::vector<LineChart::Series> series;
    const QDateTime start(QDate(2026, 10, 1), QTime(8, 0));
    for (int s = 0; s < SERIES; ++s) {
        LineChart::Series line;
        line.name = QStringLiteral("Exam %1").arg(s + 1);
        for (int p = 0; p < POINTS; ++p)
            line.points.push_back({start.addSecs((p * 6 + s % 4) * 86400 + s * 600),
                                   static_cast<double>((s * 37 + p * 53) % 101)});
        series.push_back(std::move(line));
    }
    return series;
}

// CPU time of this thread: the paint's own work, apart from time lost to other programs on
// a busy machine.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Figures {
    double wall_ms;
    double cpu_ms;
};

Figures paint_ms(LineChart& chart, double ratio, bool new_data,
                 const std::vector<LineChart::Series>& series) {
    QImage image((QSizeF(CHART_SIZE) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int round = 0; round < ROUNDS; ++round) {
        if (new_data)
            chart.set_series(series);
        const double cpu_before = thread_cpu_ms();
        const auto start = bench::Clock::now();
        chart.render(&image);
        wall.push_back(bench::ms_since(start));
        cpu.push_back(thread_cpu_ms() - cpu_before);
    }
    return {bench::upper_median(wall), bench::upper_median(cpu)};
}

void print(const char* name, const Figures& f) {
    std::printf("%s_median: %.3f ms\n", name, f.wall_ms);
    std::printf("%s_cpu_median: %.3f ms\n", name, f.cpu_ms);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto series = data();
    LineChart chart;
    chart.resize(CHART_SIZE);
    chart.set_titles(QStringLiteral("Score of every attempt"), QStringLiteral("Date"),
                     QStringLiteral("Score (%)"));
    chart.set_reference_value(50);
    chart.set_series(series);
    print("line_chart_200_points_20_series_paint", paint_ms(chart, 1.0, false, series));
    print("line_chart_200_points_20_series_paint_150_percent", paint_ms(chart, 1.5, false, series));
    print("line_chart_200_points_20_series_new_data_paint", paint_ms(chart, 1.0, true, series));
    return 0;
}
