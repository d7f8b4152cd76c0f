// Label sizes in characters and wrapped pixels.

#include "widgets/label_metrics.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>

using namespace quelvo;

// Checks widths against the font's own metrics instead of fixed pixel counts, so the results hold
// whichever font the machine substitutes.
class TestLabelMetrics : public QObject {
    Q_OBJECT
  private slots:
    void char_width_counts_zeros() {
        const QFont font(QStringLiteral("Segoe UI"), 12);
        QCOMPARE(char_width(font, 10), QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * 10);
        QCOMPARE(char_width(font, 0), 0);
    }

    void wrap_label_at_keeps_short_text_narrow_and_wraps_long_text() {
        QLabel short_label(QStringLiteral("Short"));
        wrap_label_at(&short_label, 400);
        const QFontMetrics metrics(short_label.font());
        // The width is the text's advance plus 2 pixels, not the 400 allowed; word wrap is on even
        // so.
        QCOMPARE(short_label.width(), metrics.horizontalAdvance(QStringLiteral("Short")) + 2);
        QVERIFY(short_label.wordWrap());

        QLabel long_label(
            QStringLiteral("a long line of words that cannot fit into one hundred "
                           "pixels at all"));
        wrap_label_at(&long_label, 100);
        // Text wider than the limit takes all of it plus the same 2 pixels: 100 + 2 = 102.
        QCOMPARE(long_label.width(), 102);
        // Both labels use the default font, so the short one's metrics serve here.
        QVERIFY(long_label.height() > 2 * metrics.height());
        QCOMPARE(long_label.height(), long_label.heightForWidth(102));
    }
};

QTEST_MAIN(TestLabelMetrics)
#include "test_label_metrics.moc"
