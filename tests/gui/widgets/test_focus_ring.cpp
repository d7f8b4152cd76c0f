// FocusRing: a 2 px ring over the edge of the focused control, following the focus.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/focus_ring.h"

#include <QPalette>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// A control that draws nothing of its own for the focus: a flat filled rectangle.
QWidget* flat_control(QWidget* parent, QRect geometry, const QColor& fill) {
    auto* control = new QWidget(parent);
    control->setFocusPolicy(Qt::StrongFocus);
    control->setAutoFillBackground(true);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, fill);
    control->setPalette(palette);
    control->setGeometry(geometry);
    return control;
}

struct Window {
    QWidget window;
    QList<QWidget*> controls;
    Window(const QColor& ground, const QColor& fill) {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, ground);
        window.setPalette(palette);
        window.resize(400, 300);
        for (int i = 0; i < 3; ++i)
            controls << flat_control(&window, QRect(40, 30 + 80 * i, 200, 40), fill);
    }
    bool show_active() {
        if (!show_and_expose(&window))
            return false;
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// The colours the window shows `depth` pixels inside `control`'s edge, on each of its sides.
QList<QColor> edge(QWidget* control, int depth) {
    const QImage image = control->window()->grab().toImage();
    const QRect r = control->geometry().adjusted(depth, depth, -depth, -depth);
    const QPoint c = r.center();
    return {image.pixelColor(r.left(), c.y()), image.pixelColor(r.right(), c.y()),
            image.pixelColor(c.x(), r.top()),  image.pixelColor(c.x(), r.bottom()),
            image.pixelColor(r.topLeft()),     image.pixelColor(r.bottomRight())};
}

bool all_are(const QList<QColor>& colours, const QColor& expected) {
    for (const QColor& c : colours)
        if (c != expected)
            return false;
    return true;
}

QString names(const QList<QColor>& colours) {
    QStringList list;
    for (const QColor& c : colours)
        list << c.name();
    return list.join(QLatin1Char(' '));
}

// The ring drawn over `control`: `outer` on its outermost pixel line, `inner` on the next, the
// control's own `fill` from the third line in.
bool ringed(QWidget* control, const QColor& outer, const QColor& inner, const QColor& fill) {
    return all_are(edge(control, 0), outer) && all_are(edge(control, 1), inner) &&
           all_are(edge(control, FocusRing::WIDTH), fill);
}

}  // namespace

class TestFocusRing : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        FocusRing::install();
        FocusRing::install();  // a second call adds no second ring
    }

    void the_ring_follows_the_focus_through_the_window() {
        const QColor fill("#dddddd");
        Window w(Qt::white, fill);
        QVERIFY(w.show_active());
        QWidget* a = w.controls[0];
        QWidget* b = w.controls[1];
        QWidget* c = w.controls[2];
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        pump_events();
        // Black stands out from both the light grey control and the white ground.
        QCOMPARE(FocusRing::current_colours().outer, QColor(Qt::black));
        QCOMPARE(FocusRing::current_colours().inner, QColor(Qt::black));
        QVERIFY2(ringed(a, Qt::black, Qt::black, fill), qPrintable(names(edge(a, 0))));
        QVERIFY(all_are(edge(b, 0), fill));

        key_through_window(a, Qt::Key_Tab);
        QVERIFY(b->hasFocus());
        QVERIFY(ringed(b, Qt::black, Qt::black, fill));
        QVERIFY2(all_are(edge(a, 0), fill), qPrintable(names(edge(a, 0))));
        QVERIFY(all_are(edge(a, 1), fill));

        key_through_window(b, Qt::Key_Backtab);
        QVERIFY(a->hasFocus());
        QVERIFY(ringed(a, Qt::black, Qt::black, fill));
        QVERIFY(all_are(edge(b, 0), fill));

        // A click on its very edge gives the focus, and the ring, to the control clicked.
        click_through_window(c, QPoint(1, 1));
        QVERIFY(c->hasFocus());
        QVERIFY(ringed(c, Qt::black, Qt::black, fill));
        QVERIFY(all_are(edge(a, 0), fill));
    }

    void the_ring_moves_and_hides_with_its_control() {
        const QColor fill("#dddddd");
        Window w(Qt::white, fill);
        QVERIFY(w.show_active());
        QWidget* a = w.controls[0];
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        pump_events();
        QVERIFY(ringed(a, Qt::black, Qt::black, fill));
        const QRect old = a->geometry();
        a->setGeometry(250, 200, 120, 60);
        pump_events();
        QVERIFY(ringed(a, Qt::black, Qt::black, fill));
        // Where the control stood there is only the white ground.
        const QImage image = w.window.grab().toImage();
        QCOMPARE(image.pixelColor(old.left(), old.center().y()), QColor(Qt::white));
        QCOMPARE(image.pixelColor(old.center().x(), old.top()), QColor(Qt::white));

        // Hidden with no other control to take the focus, the ring goes with it.
        w.controls[1]->setFocusPolicy(Qt::NoFocus);
        w.controls[2]->setFocusPolicy(Qt::NoFocus);
        a->hide();
        pump_events();
        QVERIFY(!FocusRing::current_colours().outer.isValid());
        const QImage hidden = w.window.grab().toImage();
        QCOMPARE(hidden.pixelColor(a->geometry().left(), a->geometry().center().y()),
                 QColor(Qt::white));
    }

    void a_light_control_on_a_dark_grey_ground_gets_two_lines() {
        // No single colour reaches 3:1 with both this grey and white: the outer line is chosen
        // for the grey ground, the inner one for the white control and against the outer line.
        const QColor grey("#4a4a4a");
        Window w(grey, Qt::white);
        QVERIFY(w.show_active());
        QWidget* a = w.controls[0];
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        pump_events();
        const FocusRing::Colours ring = FocusRing::current_colours();
        QVERIFY2(ring.outer != ring.inner, qPrintable(ring.outer.name()));
        QVERIFY(FocusRing::contrast_ratio(ring.outer, grey) >= 3.0);
        QVERIFY(FocusRing::contrast_ratio(ring.inner, Qt::white) >= 3.0);
        QVERIFY(FocusRing::contrast_ratio(ring.inner, ring.outer) >= 3.0);
        QVERIFY2(ringed(a, ring.outer, ring.inner, Qt::white),
                 qPrintable(names(edge(a, 0)) + QStringLiteral(" / ") + names(edge(a, 1))));

        // The control turns black: once it is redrawn the ring is one colour again, white.
        QPalette palette = a->palette();
        palette.setColor(QPalette::Window, Qt::black);
        a->setPalette(palette);
        QTRY_COMPARE(FocusRing::current_colours().inner, QColor(Qt::white));
        QCOMPARE(FocusRing::current_colours().outer, QColor(Qt::white));
        pump_events();
        QVERIFY(ringed(a, Qt::white, Qt::white, Qt::black));
    }
};

QTEST_MAIN(TestFocusRing)
#include "test_focus_ring.moc"
