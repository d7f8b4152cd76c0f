#include "imaging/lanczos.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

using quelvo::lanczos3_scale;

QImage noise_image(QSize size, QImage::Format format) {
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, rng.generate());
    return image.convertToFormat(format);
}

void expect_valid_result(const QImage& result, QSize target) {
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.size(), target);
    EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
}

TEST(Lanczos3Scale, NullSourceOrEmptyTargetGivesNullImage) {
    const QImage source = noise_image({20, 10}, QImage::Format_ARGB32);
    EXPECT_TRUE(lanczos3_scale(QImage(), {10, 10}).isNull());
    for (const QSize target : {QSize(0, 10), QSize(10, 0), QSize(-3, 5), QSize()})
        EXPECT_TRUE(lanczos3_scale(source, target).isNull())
            << target.width() << "x" << target.height();
}

// A flat colour, translucent included, must come out exactly flat at any size: the weights of
// every output pixel add up to exactly one.
TEST(Lanczos3Scale, ConstantImageStaysExactlyConstant) {
    const std::tuple<QSize, QSize> cases[] = {
        {{37, 23}, {100, 60}}, {{37, 23}, {11, 7}},        {{37, 23}, {1, 1}}, {{37, 23}, {1, 40}},
        {{37, 23}, {40, 1}},   {{1, 30}, {1, 7}},          {{1, 30}, {5, 90}}, {{30, 1}, {7, 1}},
        {{1, 1}, {9, 4}},      {{1200, 900}, {1000, 700}},  // large enough to be split over threads
    };
    const QRgb colour = qPremultiply(qRgba(200, 100, 50, 128));
    for (const auto& [source_size, target] : cases) {
        QImage source(source_size, QImage::Format_ARGB32_Premultiplied);
        source.fill(colour);
        const QImage result = lanczos3_scale(source, target);
        expect_valid_result(result, target);
        int wrong = 0;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                wrong += result.pixel(x, y) != colour;
        EXPECT_EQ(wrong, 0) << source_size.width() << "x" << source_size.height() << " -> "
                            << target.width() << "x" << target.height();
    }
}

TEST(Lanczos3Scale, SameSizeReturnsTheSamePixels) {
    const std::tuple<QSize, QImage::Format> cases[] = {
        {{31, 17}, QImage::Format_ARGB32},    {{31, 17}, QImage::Format_RGB32},
        {{31, 17}, QImage::Format_RGBA8888},  {{31, 17}, QImage::Format_ARGB32_Premultiplied},
        {{1, 13}, QImage::Format_ARGB32},     {{13, 1}, QImage::Format_ARGB32},
        {{1000, 500}, QImage::Format_ARGB32},
    };
    for (const auto& [size, format] : cases) {
        const QImage source = noise_image(size, format);
        const QImage result = lanczos3_scale(source, size);
        expect_valid_result(result, size);
        EXPECT_EQ(result, source.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << "format " << format << " size " << size.width() << "x" << size.height();
    }
}

// A one-pixel checkerboard has no detail a smaller image can show: it must average out to
// mid grey instead of aliasing into stripes or blotches.
TEST(Lanczos3Scale, DownscaledCheckerboardIsMidGrey) {
    QImage board(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    for (const QSize target : {QSize(8, 8), QSize(10, 13), QSize(21, 5)}) {
        const QImage result = lanczos3_scale(board, target);
        expect_valid_result(result, target);
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                const QRgb p = result.pixel(x, y);
                EXPECT_NEAR(qRed(p), 127.5, 3) << x << "," << y;
                EXPECT_EQ(qRed(p), qGreen(p));
                EXPECT_EQ(qRed(p), qBlue(p));
                EXPECT_EQ(qAlpha(p), 255);
            }
    }
}

// A linear ramp must come out as the same ramp sampled at the output pixel centres: this pins
// the pixel-centre mapping (a half-pixel shift is an error of half a step) in both directions.
TEST(Lanczos3Scale, RampKeepsItsPositionUpAndDown) {
    for (const auto& [src_width, dst_width] :
         {std::pair{16, 64}, std::pair{64, 16}, std::pair{40, 97}, std::pair{97, 40}}) {
        const double step = 255.0 / (src_width - 1);
        QImage ramp(src_width, 3, QImage::Format_RGB32);
        for (int x = 0; x < src_width; ++x) {
            const int v = static_cast<int>(std::lround(x * step));
            for (int y = 0; y < 3; ++y)
                ramp.setPixel(x, y, qRgb(v, v, v));
        }
        const QImage result = lanczos3_scale(ramp, {dst_width, 3});
        expect_valid_result(result, QSize(dst_width, 3));
        const double scale = static_cast<double>(src_width) / dst_width;
        const double reach = 3.0 * std::max(scale, 1.0) + 1.0;  // keep clear of the edges
        int checked = 0;
        for (int x = 0; x < dst_width; ++x) {
            const double center = (x + 0.5) * scale - 0.5;
            if (center < reach || center > src_width - 1 - reach)
                continue;
            EXPECT_NEAR(qRed(result.pixel(x, 1)), center * step, 1.5)
                << src_width << " -> " << dst_width << " at " << x;
            ++checked;
        }
        EXPECT_GT(checked, 3);
    }
}

// An opaque red square on a transparent border: scaled either way, the corners stay fully
// transparent, every colour stays within its alpha (valid premultiplied pixels), and the
// semi-transparent edge is still pure red once unpremultiplied (no dark fringe from blending
// with the transparent pixels' colour).
TEST(Lanczos3Scale, TransparentBorderKeepsCleanEdges) {
    QImage source(60, 60, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    QPainter painter(&source);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(QPointF(30, 30), 14, 14);
    painter.end();

    for (const QSize target : {QSize(30, 30), QSize(23, 41), QSize(150, 150)}) {
        const QImage result = lanczos3_scale(source, target);
        expect_valid_result(result, target);
        const int w = target.width() - 1;
        const int h = target.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
            EXPECT_EQ(result.pixel(corner), 0u) << corner.x() << "," << corner.y();
        int edge_pixels = 0;
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x) {
                const QRgb p = result.pixel(x, y);
                ASSERT_LE(std::max({qRed(p), qGreen(p), qBlue(p)}), qAlpha(p));
                if (qAlpha(p) < 16)
                    continue;
                const QRgb straight = qUnpremultiply(p);
                EXPECT_GE(qRed(straight), 245) << x << "," << y << " alpha " << qAlpha(p);
                EXPECT_LE(std::max(qGreen(straight), qBlue(straight)), 10);
                edge_pixels += qAlpha(p) < 240;
            }
        EXPECT_GT(edge_pixels, 0);  // the edge was really looked at
    }
}

}  // namespace
