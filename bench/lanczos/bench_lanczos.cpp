// Times lanczos3_scale against Qt's smooth scaling on the same 1920x1080 picture, for the two
// screen sizes the exam backdrop is most often scaled to. Prints `name: value unit` lines with
// the median of several runs.
#include "imaging/lanczos.h"
#include "system/usable_cores.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

// An odd count gives a true middle sample: index 10 of 21, with ten on either side.
constexpr int RUNS = 21;
// These first runs are carried out and checked like the others, but their times are dropped.
constexpr int WARM_UP = 3;

// A picture with smooth gradients, hard edges and fine noise, like a decoded photo backdrop.
QImage make_source() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor("#0b1020"));
    gradient.setColorAt(1, QColor("#2e7d8a"));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(i * 9 % 360, 120, 200, 160));
        painter.drawEllipse(QPoint(i * 47 % 1920, i * 83 % 1080), 60 + i, 40 + i);
    }
    // Painting has to be finished before the loop below writes to the pixels directly.
    painter.end();
    // The fixed seed gives the same noise on every start, so figures from different runs describe
    // the same picture.
    QRandomGenerator rng(42);
    // Touches every second row and every third pixel. The mask keeps the low four bits of red,
    // green and blue, so a channel shifts by 15 at most and the top byte is left alone.
    for (int y = 0; y < image.height(); y += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 3)
            line[x] ^= rng.generate() & 0x000f0f0f;
    }
    return image;
}

// `ok` is only ever set to false, so one flag can be shared by all calls and a single bad result
// stays recorded.
double median_ms(const std::function<QImage()>& scale, QSize expected, bool& ok) {
    std::vector<double> times;
    for (int run = 0; run < WARM_UP + RUNS; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const QImage result = scale();
        const auto stop = std::chrono::steady_clock::now();
        if (result.isNull() || result.size() != expected)
            ok = false;
        if (run >= WARM_UP)
            times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    // Puts just the middle element in its sorted place, which is all the median needs.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    const QImage source = make_source();
    bool ok = true;
    std::printf("threads_available: %u count\n", quelvo::usable_cores());
    for (const QSize target : {QSize(2560, 1440), QSize(1366, 768)}) {
        const QByteArray label =
            QByteArray::number(target.width()) + "x" + QByteArray::number(target.height());
        const double ours =
            median_ms([&] { return quelvo::lanczos3_scale(source, target); }, target, ok);
        // The aspect ratio is ignored so the result has exactly the target size. Keeping it would
        // turn 1366x768 into 1365x768 and fail the size check.
        const double qt = median_ms(
            [&] { return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); },
            target, ok);
        std::printf("lanczos3_1920x1080_to_%s: %.2f ms\n", label.constData(), ours);
        std::printf("qt_smooth_1920x1080_to_%s: %.2f ms\n", label.constData(), qt);
        // Above 1 means lanczos3_scale is the slower one: 12 ms against 8 ms prints 1.50.
        std::printf("lanczos3_vs_qt_ratio_%s: %.2f x\n", label.constData(), ours / qt);
    }
    if (!ok) {
        std::printf("[ERROR] a scaling returned a null image or the wrong size\n");
        return 1;
    }
    return 0;
}
