// FlatButton: a push button that paints its own flat colours and focus ring, and its flat look
// (a plain coloured block with padding, other colours while pressed or disabled, an outline
// while focused).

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

    // The flat look: as large as its text ("&&" measured as one "&") plus the padding, one
    // colour edge to edge, the state's colours, and an outline just inside the padding while it
    // has the focus.
    void flat_look_fills_pads_and_outlines() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new FlatButton(QStringLiteral("Other"), &window);
        auto* button = new FlatButton(QStringLiteral("Save && go"), &window);
        layout->addWidget(other);
        layout->addWidget(button);
        button->set_colours(QColor("#00695c"), Qt::white);
        button->set_flat_look(16, 6);
        button->set_pressed_colours(QColor("#004d40"), QColor());
        button->set_disabled_colours(QColor("#9e9e9e"), QColor());
        button->set_focus_outline(2, Qt::black);
        QVERIFY(show_and_expose(&window));
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        QCOMPARE(button->sizeHint(), text + QSize(32, 12));
        button->setFixedSize(button->sizeHint());
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());

        const QPoint corner(0, 0);
        const QPoint outline(16, 6);  // the text area's top left corner
        struct Case {
            const char* state;
            QColor at_corner;
            QColor at_outline;
        };
        const Case cases[] = {{"plain", QColor("#00695c"), QColor("#00695c")},
                              {"pressed", QColor("#004d40"), QColor("#004d40")},
                              {"disabled", QColor("#9e9e9e"), QColor("#9e9e9e")},
                              {"focused", QColor("#00695c"), QColor(Qt::black)}};
        for (const Case& c : cases) {
            const QString state = QString::fromLatin1(c.state);
            button->setDown(state == QLatin1String("pressed"));
            button->setEnabled(state != QLatin1String("disabled"));
            if (state == QLatin1String("focused")) {
                button->setFocus();
                QTRY_VERIFY(button->hasFocus());
            }
            const QImage image = button->grab().toImage();
            QCOMPARE(image.pixelColor(corner), c.at_corner);
            QCOMPARE(image.pixelColor(outline), c.at_outline);
            QCOMPARE(image.pixelColor(outline - QPoint(1, 1)), c.at_corner);
        }
        // Some of the text is drawn in white.
        const QImage image = button->grab().toImage();
        bool white = false;
        for (int x = 18; x < button->width() - 18 && !white; ++x)
            white = image.pixelColor(x, button->height() / 2) == QColor(Qt::white);
        QVERIFY(white);
    }
};

QTEST_MAIN(TestFlatButton)
#include "test_flat_button.moc"
