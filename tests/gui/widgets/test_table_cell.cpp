// TableCell and LaidOutCell: bordered table cells that lay out their own text.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/table_cell.h"

#include <QFontMetrics>

using namespace quelvo;
using namespace quelvo::testing;

class TestTableCell : public QObject {
    Q_OBJECT
  private slots:
    void table_cell_wraps_at_its_wrap_length() {
        QWidget parent;
        const QString text = QStringLiteral("one two three four five six seven eight nine ten");
        TableCell::Style style{Qt::white, Qt::black, Qt::black, QMargins(4, 3, 4, 3)};
        auto* cell = new TableCell(text, std::nullopt, style, &parent);
        const QSize unwrapped = cell->sizeHint();
        // Without a wrap length the hint has to hold the whole text on one line.
        QVERIFY(unwrapped.width() >= cell->fontMetrics().horizontalAdvance(text));
        cell->set_wrap_width(80);
        QCOMPARE(cell->wrap_width(), 80);
        // The wrap length bounds the text alone: 80 plus 4 px of padding on each side and a 1 px
        // border on each side make 90.
        QVERIFY(cell->sizeHint().width() <= 80 + 4 + 4 + 2);
        QVERIFY(cell->sizeHint().height() > unwrapped.height());
        // An equal minimum keeps a layout from squeezing the cell below the size of its text.
        QCOMPARE(cell->minimumSizeHint(), cell->sizeHint());
        cell->set_text_colour(Qt::red);
        QCOMPARE(cell->text_colour(), QColor(Qt::red));
        QCOMPARE(cell->background_colour(), QColor(Qt::white));
    }

    void table_cell_paints_border_and_background() {
        QWidget parent;
        TableCell::Style style{QColor("#e8f5e9"), Qt::black, QColor("#c62828"),
                               QMargins(6, 6, 6, 6)};
        auto* cell = new TableCell(QStringLiteral("x"), std::nullopt, style, &parent);
        // The cell is never shown or laid out, so it gets its size by hand; grab() renders a
        // hidden widget as well.
        cell->resize(60, 40);
        const QImage image = cell->grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor("#c62828"));
        // (59, 39) is the last pixel of a 60 x 40 cell, so the border has to lie on the outermost
        // edge.
        QCOMPARE(image.pixelColor(59, 39), QColor("#c62828"));
        // (3, 3) is inside the border but still within the 6 px of padding, where no glyph can
        // hide the background.
        QCOMPARE(image.pixelColor(3, 3), QColor("#e8f5e9"));
    }

    void laid_out_cell_asks_for_its_text_and_padding() {
        QWidget parent;
        const QFont font = parent.font();
        const QString text = QStringLiteral("Selected Option");
        auto* cell = new LaidOutCell(text, font, Qt::AlignCenter, &parent, 4, 3);
        const QFontMetrics metrics(font);
        // One pixel of border and 4 of padding on each side, 10 px in all.
        const int border_and_pad_x = 2 * (1 + 4);
        // One pixel of tolerance covers the rounding of the text's width, as QFontMetrics reports
        // whole pixels.
        QVERIFY(qAbs(cell->sizeHint().width() - border_and_pad_x -
                     metrics.horizontalAdvance(text)) <= 1);
        QCOMPARE(cell->minimumSizeHint(), cell->sizeHint());
        QVERIFY(!cell->hasHeightForWidth());
        // Wrapped at 60 px, a long text grows in height and keeps within the length.
        auto* wrapped = new LaidOutCell(QStringLiteral("A. a rather long option text here"), font,
                                        Qt::AlignLeft | Qt::AlignVCenter, &parent, 4, 3, 60);
        // 60 px of text, 10 of border and padding and 1 for rounding allow at most 71.
        QVERIFY(wrapped->sizeHint().width() <= 60 + border_and_pad_x + 1);
        QVERIFY(wrapped->sizeHint().height() > cell->sizeHint().height());
    }

    void laid_out_cell_paints_a_black_border_over_its_palette() {
        QWidget parent;
        auto* cell =
            new LaidOutCell(QStringLiteral("1"), parent.font(), Qt::AlignCenter, &parent, 4, 3);
        // Makes Qt fill the widget with its palette's Window colour before it paints, which is the
        // colour checked at (3, 3).
        cell->setAutoFillBackground(true);
        QPalette palette = cell->palette();
        palette.setColor(QPalette::Window, QColor("#fff59d"));
        cell->setPalette(palette);
        cell->resize(50, 30);
        const QImage image = cell->grab().toImage();
        // The probes sit at mid-height on the left and right edges and at mid-width on the top
        // edge, away from the centred digit.
        QCOMPARE(image.pixelColor(0, 15), QColor(Qt::black));
        QCOMPARE(image.pixelColor(49, 15), QColor(Qt::black));
        QCOMPARE(image.pixelColor(25, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(3, 3), QColor("#fff59d"));
    }
};

QTEST_MAIN(TestTableCell)
#include "test_table_cell.moc"
