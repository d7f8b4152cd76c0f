// Palette colours of widgets: background and text set apart or together.

#include "widgets/widget_colours.h"

#include <QLabel>
#include <QTest>

using namespace quelvo;

// The first test reads the palette and the auto-fill flag; the second reads a pixel, so a colour
// that is set but not painted fails too.
class TestWidgetColours : public QObject {
    Q_OBJECT
  private slots:
    void fill_and_text_colour_keep_each_other() {
        QLabel label(QStringLiteral("x"));
        fill_background(&label, QColor("#f1f8e9"));
        QVERIFY(label.autoFillBackground());
        QCOMPARE(label.palette().color(QPalette::Window), QColor("#f1f8e9"));
        // Taken before the change and compared at the end: had the default text already been this
        // green, the check of the new colour would prove nothing.
        const QColor text_before = label.palette().color(QPalette::WindowText);
        set_text_colour(&label, QColor("#1b5e20"));
        QCOMPARE(label.palette().color(QPalette::WindowText), QColor("#1b5e20"));
        QCOMPARE(label.palette().color(QPalette::Window), QColor("#f1f8e9"));
        QVERIFY(text_before != QColor("#1b5e20"));

        QLabel plain(QStringLiteral("y"));
        set_text_colour(&plain, QColor("#c62828"));
        QVERIFY(!plain.autoFillBackground());  // text alone never fills the background
        set_colours(&plain, QColor("#ffffff"), QColor("#000000"));
        QVERIFY(plain.autoFillBackground());
        QCOMPARE(plain.palette().color(QPalette::WindowText), QColor("#000000"));
    }

    void painted_background_is_the_fill() {
        QWidget widget;
        widget.resize(20, 20);
        fill_background(&widget, QColor("#0b1020"));
        // grab() renders the widget without it being shown; (10, 10) lies well inside the 20 x 20
        // area.
        QCOMPARE(widget.grab().toImage().pixelColor(10, 10), QColor("#0b1020"));
    }
};

QTEST_MAIN(TestWidgetColours)
#include "test_widget_colours.moc"
