// FlatButton: a push button that paints its own flat colours and focus ring.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/flat_button.h"

#include <QSignalSpy>
#include <QVBoxLayout>

using namespace quelvo;
using namespace quelvo::testing;

class TestFlatButton : public QObject {
    Q_OBJECT
  private slots:
    void a_click_through_the_window_is_a_click() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new FlatButton(QStringLiteral("GO"), &window);
        layout->addWidget(button);
        QVERIFY(show_and_expose(&window));
        QSignalSpy clicked(button, &QPushButton::clicked);
        click_through_window(button);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(qobject_cast<FlatButton*>(static_cast<QWidget*>(button)));
    }

    void paints_its_colours_margin_and_ring() {
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        auto* button = new FlatButton(QStringLiteral("Return"), &window);
        button->set_colours(QColor("#1565c0"), Qt::white);
        button->set_margin(2);
        button->set_ring(3, QColor("#0d47a1"), Qt::black);
        button->setGeometry(10, 10, 160, 50);
        QVERIFY(show_and_expose(&window));
        QCOMPARE(button->background(), QColor("#1565c0"));
        QCOMPARE(button->text_colour(), QColor(Qt::white));
        const QImage image = button->grab().toImage();
        QCOMPARE(image.pixelColor(12, 25), QColor("#1565c0"));  // inside the ring and bevel
        // The ring shows whether the button has the focus (a shown window gives it at once).
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(button->grab().toImage().pixelColor(3, 25), QColor(Qt::black));
        button->clearFocus();
        QTRY_VERIFY(!button->hasFocus());
        QCOMPARE(button->grab().toImage().pixelColor(3, 25), QColor("#0d47a1"));
        // Its size asks for the text plus inner space, and no less.
        QVERIFY(button->sizeHint().width() >
                button->fontMetrics().horizontalAdvance(QStringLiteral("Return")));
        QCOMPARE(button->minimumSizeHint(), button->sizeHint());
    }
};

QTEST_MAIN(TestFlatButton)
#include "test_flat_button.moc"
