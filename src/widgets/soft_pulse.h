#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;

namespace quelvo {

// A colour as red, green and blue channels of 0 to 255.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// The text colour at `step` of `steps`: each channel base + (pulse - base) * step / steps,
// rounded down, as "#rrggbb" in lower-case hexadecimal.
QString soft_pulse_colour(Rgb base, Rgb pulse, int step, int steps);

// A label's text colour moving back and forth between two colours (a triangle wave of
// 2 * steps ticks, `delay_ms` apart). It is a child of the label, so it stops with it.
class SoftPulse : public QObject {
    Q_OBJECT
  public:
    // Runs the first tick at once and schedules the next ones.
    SoftPulse(QLabel* label, Rgb base, Rgb pulse, int steps, int delay_ms);

    // Shows the colour of the current step and moves one step on.
    void tick();
    void stop();

    int step() const { return step_; }
    QTimer* timer() const { return timer_; }

  private:
    QPointer<QLabel> label_;
    Rgb base_;
    Rgb pulse_;
    int steps_;
    int step_ = 0;
    int direction_ = 1;
    QTimer* timer_;
};

}  // namespace quelvo
