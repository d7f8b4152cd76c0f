#include "imaging/resample.h"
#include "imaging/scaled_picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace {

using quelvo::jpeg_reduction;
using quelvo::load_scaled_picture;
using quelvo::ScaledPictureAhead;

// A picture with detail at every scale: gradients and a grid of lines.
QImage pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor("#0b1020"));
    gradient.setColorAt(1, QColor("#e9f3ff"));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QColor("#1e88e5"));
    for (int x = 0; x < size.width(); x += 37)
        painter.drawLine(x, 0, x, size.height());
    return image;
}

// The greatest difference of a channel between two pictures of one size.
int greatest_difference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            most = std::max(most, std::abs(p[i] - q[i]));
    }
    return most;
}

// The mean difference of a channel between two pictures of one size.
double mean_difference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i)
            sum += std::abs(p[i] - q[i]);
    }
    return sum / (x.width() * x.height() * 4.0);
}

// What the exam window showed before: the whole file decoded, then scaled.
QImage decoded_then_scaled(const QString& path, QSize target) {
    QImageReader reader(path);
    const QImage source = reader.read().convertToFormat(QImage::Format_RGBA8888);
    return quelvo::RESAMPLE_FILTER(source, target);
}

TEST(JpegReduction, IsTheLargestPowerOfTwoThatStillCoversTheTarget) {
    struct Case {
        QSize source, target;
        int reduction;
    };
    for (const Case& c : {Case{{1920, 1080}, {1920, 1080}, 1}, Case{{1920, 1080}, {1366, 768}, 1},
                          Case{{1920, 1080}, {960, 540}, 2}, Case{{1920, 1080}, {961, 540}, 1},
                          Case{{1920, 1080}, {800, 200}, 2}, Case{{3840, 2160}, {800, 450}, 4},
                          Case{{8000, 8000}, {100, 100}, 8}, Case{{1920, 1080}, {0, 0}, 1}})
        EXPECT_EQ(jpeg_reduction(c.source, c.target), c.reduction)
            << c.target.width() << "x" << c.target.height();
}

class ScaledPicture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        jpeg_ = dir_.filePath(QStringLiteral("backdrop.jpg"));
        ASSERT_TRUE(pattern({1920, 1080}).save(jpeg_, "JPEG", 90));
        png_ = dir_.filePath(QStringLiteral("backdrop.png"));
        ASSERT_TRUE(pattern({640, 360}).save(png_, "PNG"));
    }
    QTemporaryDir dir_;
    QString jpeg_;
    QString png_;
};

// At the screen sizes of the centres the picture is decoded whole, so it is exactly what the
// window showed before; far below, the decoder's reduction keeps it close.
TEST_F(ScaledPicture, MatchesTheWholeDecodeAtScreenSizesAndStaysCloseBelowHalf) {
    for (const QSize target : {QSize(1366, 768), QSize(1093, 614), QSize(1920, 1080)}) {
        const QImage ours = load_scaled_picture(jpeg_, target);
        ASSERT_EQ(ours.size(), target);
        EXPECT_EQ(ours, decoded_then_scaled(jpeg_, target)) << target.width();
    }
    const QImage png = load_scaled_picture(png_, {500, 281});
    EXPECT_EQ(png, decoded_then_scaled(png_, {500, 281}));
    for (const QSize target : {QSize(900, 500), QSize(400, 225)}) {
        const QImage ours = load_scaled_picture(jpeg_, target);
        ASSERT_EQ(ours.size(), target);
        const QImage whole = decoded_then_scaled(jpeg_, target);
        EXPECT_LT(mean_difference(ours, whole), 2.0) << target.width();
        EXPECT_LT(greatest_difference(ours, whole), 64) << target.width();
    }
}

TEST_F(ScaledPicture, FileThatDoesNotDecodeGivesNull) {
    const QString broken = dir_.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    EXPECT_TRUE(load_scaled_picture(broken, {100, 100}).isNull());
    EXPECT_TRUE(
        load_scaled_picture(dir_.filePath(QStringLiteral("none.jpg")), {100, 100}).isNull());
}

// Made ahead, the picture no longer depends on the file; asked at another size, it is made then.
TEST_F(ScaledPicture, MadeAheadIsHandedOverOnceAndOtherSizesAreMadeThen) {
    ScaledPictureAhead ahead;
    const QSize size(1366, 768);
    ahead.prepare(jpeg_, size);
    EXPECT_TRUE(ahead.holds(jpeg_, size));
    for (int i = 0; i < 500 && !ahead.ready(); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(ahead.ready());
    const QImage expected = decoded_then_scaled(jpeg_, size);
    ASSERT_TRUE(QFile::remove(jpeg_));
    EXPECT_EQ(ahead.take(jpeg_, size), expected);
    EXPECT_FALSE(ahead.holds(jpeg_, size));
    EXPECT_TRUE(ahead.take(jpeg_, size).isNull());  // gone: made now, from a missing file

    ahead.prepare(png_, {320, 180});
    EXPECT_EQ(ahead.take(png_, {300, 169}), decoded_then_scaled(png_, {300, 169}));
    EXPECT_FALSE(ahead.holds(png_, {320, 180}));
}

}  // namespace
