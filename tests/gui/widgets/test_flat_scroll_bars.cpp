// Flat scroll bars: plain groove fills, one shared style for both bars.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/flat_scroll_bars.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

using namespace quelvo;
using namespace quelvo::testing;

class TestFlatScrollBars : public QObject {
    Q_OBJECT
  private slots:
    void both_bars_share_the_flat_style_and_fill_plainly() {
        QScrollArea area;
        auto* table = new QWidget;
        table->setFixedSize(2000, 4000);
        area.setWidget(table);
        area.resize(300, 600);
        use_flat_scroll_bars(&area);
        auto* style = qobject_cast<FlatScrollBarStyle*>(area.verticalScrollBar()->style());
        QVERIFY(style);
        QCOMPARE(area.horizontalScrollBar()->style(), area.verticalScrollBar()->style());
        QVERIFY(show_and_expose(&area));

        // The groove below the handle is one plain colour from top to bottom.
        QScrollBar* bar = area.verticalScrollBar();
        const QImage image = bar->grab().toImage();
        QSet<QRgb> groove;
        const int x = image.width() / 2;
        for (int y = image.height() / 2; y < image.height() * 3 / 4; ++y)
            groove.insert(image.pixel(x, y));
        QCOMPARE(groove.size(), 1);
    }
};

QTEST_MAIN(TestFlatScrollBars)
#include "test_flat_scroll_bars.moc"
