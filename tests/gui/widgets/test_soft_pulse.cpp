// SoftPulse: a label's text colour moving back and forth between two colours.

#include "widgets/soft_pulse.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace quelvo;

class TestSoftPulse : public QObject {
    Q_OBJECT
  private slots:
    void colour_steps_round_down() {
        QCOMPARE(soft_pulse_colour({0, 0, 0}, {255, 255, 255}, 0, 4), QStringLiteral("#000000"));
        // 255 * 1 / 4 is 63.75, cut to 63, which is 3f; rounding to nearest would give 40.
        QCOMPARE(soft_pulse_colour({0, 0, 0}, {255, 255, 255}, 1, 4), QStringLiteral("#3f3f3f"));
        QCOMPARE(soft_pulse_colour({227, 242, 253}, {180, 205, 255}, 80, 80),
                 QStringLiteral("#b4cdff"));
        // With zero steps there is nothing to divide by, and the first colour comes back
        // unchanged.
        QCOMPARE(soft_pulse_colour({10, 20, 30}, {0, 0, 0}, 0, 0), QStringLiteral("#0a141e"));
    }

    void ticks_walk_a_triangle_wave_and_stop_with_the_label() {
        auto* label = new QLabel(QStringLiteral("QUELVO"));
        auto* pulse = new SoftPulse(label, {0, 0, 0}, {200, 0, 0}, 2, 1000);
        // With the timer stopped, the explicit tick() calls below are what moves the colour.
        pulse->timer()->stop();
        // The first tick ran at once: step 0 shown, now at 1.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor("#000000"));
        QStringList shown;
        for (int i = 0; i < 4; ++i) {
            pulse->tick();
            shown << label->palette().color(QPalette::WindowText).name();
        }
        // Two steps from 0 to 200 give 100 (64) and 200 (c8); the wave turns there without showing
        // the peak twice.
        QCOMPARE(shown, QStringList({"#640000", "#c80000", "#640000", "#000000"}));
        QPointer<SoftPulse> guard = pulse;
        delete label;
        // The pulse must go with its label, or a later tick would reach a deleted widget.
        QVERIFY(guard.isNull());
    }
};

QTEST_MAIN(TestSoftPulse)
#include "test_soft_pulse.moc"
