// The images shipped in assets/ (drawn by scripts/draw_assets.py) must load with Qt's own
// readers at the sizes the screens expect.
#include "imaging/lanczos.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace {

QString asset(const char* name) {
    // QUELVO_ASSETS_DIR must expand to a string literal, because it is joined to the "/" at
    // compile time.
    return QStringLiteral(QUELVO_ASSETS_DIR "/") + QString::fromUtf8(name);
}

QImage read_image(const QString& path) {
    QImageReader reader(path);
    const QImage image = reader.read();
    // A null image is reported here but still returned, so callers that go on to touch pixels
    // assert on it first.
    EXPECT_FALSE(image.isNull()) << path.toStdString() << ": "
                                 << reader.errorString().toStdString();
    return image;
}

void expect_transparent_corners(const QImage& image) {
    // These are the last valid indexes, not the size: a side of 512 gives 511, and the centre is
    // then read at 255.
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    for (const QPoint p : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
        EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    // The opaque centre keeps a picture that is transparent all over from passing.
    EXPECT_EQ(qAlpha(image.pixel(w / 2, h / 2)), 255);
}

// The PDF reports embed the logo: their library needs 8-bit, non-interlaced PNG.
TEST(ShippedAssets, LogosAreEightBitRgbaPngWithTransparentCorners) {
    for (const char* name : {"quelvo_logo.png", "logo.png", "quelvoproiconultra.png"}) {
        SCOPED_TRACE(name);
        QFile file(asset(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // 29 bytes reach just past the IHDR chunk: 8 of signature, 4 of length, 4 of chunk type
        // and 13 of data. The data starts at offset 16 with width and height, 4 bytes each, which
        // puts the bit depth at 24, the colour type at 25 and the interlace method at 28.
        const QByteArray header = file.read(29);
        ASSERT_EQ(header.size(), 29);
        EXPECT_EQ(header.mid(12, 4), "IHDR");
        EXPECT_EQ(header[24], 8);  // bit depth
        EXPECT_EQ(header[25], 6);  // colour type: RGBA
        EXPECT_EQ(header[28], 0);  // no interlacing

        const QImage image = read_image(asset(name));
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.hasAlphaChannel());
        const int side = QByteArray(name) == "quelvoproiconultra.png" ? 256 : 512;
        EXPECT_EQ(image.size(), QSize(side, side));
        expect_transparent_corners(image);
        // Reduced as the login page and the goodbye screen reduce it, it keeps clear corners.
        const QImage reduced = quelvo::lanczos3_scale(image, {150, 150});
        ASSERT_FALSE(reduced.isNull());
        expect_transparent_corners(reduced);
    }
}

TEST(ShippedAssets, IconHoldsEverySize) {
    QImageReader reader(asset("quelvo_pro_icon.ico"));
    EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
    // A fresh reader starts at the first entry, whatever the read above did to the position of the
    // other one.
    QImageReader sizes_reader(asset("quelvo_pro_icon.ico"));
    QSet<int> sides;
    for (int i = 0; i < sizes_reader.imageCount(); ++i) {
        ASSERT_TRUE(sizes_reader.jumpToImage(i));
        const QImage image = sizes_reader.read();
        ASSERT_FALSE(image.isNull()) << "entry " << i;
        EXPECT_EQ(image.width(), image.height());
        EXPECT_TRUE(image.hasAlphaChannel());
        // The set ignores entry order and counts two entries of one width once, so the check below
        // is about which sizes exist, not how many entries there are.
        sides.insert(image.width());
    }
    EXPECT_EQ(sides, (QSet<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(ShippedAssets, ExamBackdropIsFullHdJpegOfModestSize) {
    const QImage image = read_image(asset("exam_bg.jpg"));
    EXPECT_EQ(image.size(), QSize(1920, 1080));
    // The limit is 256000 bytes, and a file of exactly that size already fails.
    EXPECT_LT(QFileInfo(asset("exam_bg.jpg")).size(), 250 * 1024);
}

TEST(ShippedAssets, ThankYouGifIsALoopingAnimation) {
    QImageReader reader(asset("thank_you.gif"));
    ASSERT_TRUE(reader.supportsAnimation());
    EXPECT_EQ(reader.loopCount(), -1);  // loops for ever
    QList<QImage> frames;
    // A null image marks the end of the animation. A frame that cannot be decoded ends the loop
    // the same way, and the lower bound on the count catches a file that breaks off early.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        frames.append(frame);
    EXPECT_GE(frames.size(), 20);
    EXPECT_LE(frames.size(), 30);
    for (const QImage& frame : frames)
        EXPECT_EQ(frame.size(), QSize(300, 120));
    // The count checks above do not stop the test, so this one must come before first() and the
    // index below, which need at least one frame.
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_NE(frames.first(), frames[frames.size() / 2]);  // it really moves
}

}  // namespace
