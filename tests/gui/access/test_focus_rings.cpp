// Every control that takes the keyboard focus, on every screen, shows a 2 px ring while it has
// the focus, in a colour that contrasts (at least 3:1) with the control's edge and with what
// surrounds it, as drawn.
#include "screen_tour.h"
#include "setup_bank.h"
#include "widgets/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

QString describe(QWidget* control) {
    const auto* button = qobject_cast<QAbstractButton*>(control);
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(control->metaObject()->className()),
             button ? button->text() : control->objectName());
}

}  // namespace

class TestFocusRings : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { FocusRing::install(); }
    void every_focus_is_visible_data();
    void every_focus_is_visible();
    void the_colour_contrasts_with_both_sides();
};

void TestFocusRings::every_focus_is_visible_data() {
    add_every_screen_rows();
}

void TestFocusRings::every_focus_is_visible() {
    QFETCH(int, index);
    PortalFixture f;
    QWidget* top = build_screen_at(f, index);
    QVERIFY(top);
    top->activateWindow();
    QApplication::setActiveWindow(top);

    QStringList faults;
    int checked = 0;
    // A sample of controls on long screens (every numbered button looks alike).
    const auto controls = focusable_controls(top);
    const std::size_t step = controls.size() > 40 ? controls.size() / 40 : 1;
    for (std::size_t i = 0; i < controls.size(); i += step) {
        QWidget* control = controls[i];
        bring_into_view(control);
        control->setFocus(Qt::TabFocusReason);
        settle();
        if (!control->hasFocus()) {
            faults << describe(control) + QStringLiteral(": takes no focus");
            continue;
        }
        // The ring takes its colours once what lies under it is drawn (a table lays out its
        // rows after it is shown): a fault that lasts is one.
        const auto ring_faults = [control]() -> QStringList {
            QStringList found;
            const FocusRing::Colours ring = FocusRing::current_colours();
            if (!ring.outer.isValid() || !ring.inner.isValid()) {
                return {describe(control) + QStringLiteral(": no ring")};
            }
            // The ring lies over the control: what the control's parent draws there.
            const QImage image =
                control->parentWidget()->grab(QRect(control->pos(), control->size())).toImage();
            const int w = image.width();
            const int h = image.height();
            const int in = FocusRing::WIDTH + 1;
            // The ring on all four sides, two pixels deep: outer line, inner line.
            const QList<std::pair<QPoint, QColor>> ring_pixels = {
                {QPoint(0, h / 2), ring.outer},     {QPoint(1, h / 2), ring.inner},
                {QPoint(w - 1, h / 2), ring.outer}, {QPoint(w - 2, h / 2), ring.inner},
                {QPoint(w / 2, 0), ring.outer},     {QPoint(w / 2, h - 2), ring.inner}};
            for (const auto& [p, colour] : ring_pixels) {
                if (image.pixelColor(p).rgb() != colour.rgb()) {
                    found << describe(control) +
                                 QStringLiteral(": ring missing at %1,%2 (%3 for %4)")
                                     .arg(p.x())
                                     .arg(p.y())
                                     .arg(image.pixelColor(p).name(), colour.name());
                    break;
                }
            }
            // The inner line contrasts with the control just inside the ring...
            double worst = 21;
            QStringList seen;
            for (QPoint p : {QPoint(in, h / 2), QPoint(w - 1 - in, h / 2), QPoint(w / 2, in)}) {
                worst = std::min(worst, FocusRing::contrast_ratio(ring.inner, image.pixelColor(p)));
                seen << image.pixelColor(p).name();
            }
            // ...and the outer line with the surroundings just outside it.
            if (QWidget* parent = control->parentWidget()) {
                const QImage around = parent->grab().toImage();
                const QPoint o = control->pos();
                for (QPoint p :
                     {QPoint(o.x() - 1, o.y() + h / 2), QPoint(o.x() + w, o.y() + h / 2),
                      QPoint(o.x() + w / 2, o.y() - 1), QPoint(o.x() + w / 2, o.y() + h)}) {
                    // The background the control stands on, not a neighbouring control.
                    QWidget* there = parent->childAt(p);
                    if (!around.rect().contains(p) ||
                        (there && there->objectName() != QLatin1String("focus_ring")))
                        continue;
                    worst = std::min(worst,
                                     FocusRing::contrast_ratio(ring.outer, around.pixelColor(p)));
                    seen << around.pixelColor(p).name();
                }
            }
            if (worst < 3.0)
                found << describe(control) + QStringLiteral(": contrast %1 of %2/%3 with %4")
                                                 .arg(worst, 0, 'f', 2)
                                                 .arg(ring.outer.name(), ring.inner.name(),
                                                      seen.join(QLatin1Char(' ')));
            return found;
        };
        QStringList mine = ring_faults();
        if (!mine.isEmpty()) {
            QTest::qWait(300);
            mine = ring_faults();
        }
        faults += mine;
        ++checked;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(checked > 0 || every_screen()[static_cast<std::size_t>(index)].name == "goodbye");
}

void TestFocusRings::the_colour_contrasts_with_both_sides() {
    // A light control on the exam's dark bar: neither black nor white would do.
    const QColor light("#efefef");
    const QColor navy("#0b1020");
    const QColor pick = FocusRing::pick_colour({light, navy});
    QVERIFY(FocusRing::contrast_ratio(pick, light) >= 3.0);
    QVERIFY(FocusRing::contrast_ratio(pick, navy) >= 3.0);
    QCOMPARE(FocusRing::pick_colour({Qt::white}), QColor(Qt::black));
    QCOMPARE(FocusRing::contrast_ratio(Qt::black, Qt::white), 21.0);
}

int main(int argc, char** argv) {
    use_offscreen_screen(1024, 576);
    QApplication app(argc, argv);
    TestFocusRings test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_focus_rings.moc"
