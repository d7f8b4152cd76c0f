/*
 * Fades a label's text colour back and forth between two colours, one step per timer tick, until
 * stop() or the end of the label, which owns the pulse.
 */
#include "widgets/soft_pulse.h"

#include "widgets/widget_colours.h"

#include <QLabel>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quelvo {

QString soft_pulse_colour(Rgb base, Rgb pulse, int step, int steps) {
    const double t = steps > 0 ? static_cast<double>(step) / steps : 0.0;
    auto channel = [t](int from, int to) {
        // Rounds down: from 0 to 255 at step 1 of 2 is 127.5, so 127, written as 7f.
        const int value = static_cast<int>(std::floor(from + (to - from) * t));
        return std::clamp(value, 0, 255);
    };
    return QStringLiteral("#%1%2%3")
        .arg(channel(base.r, pulse.r), 2, 16, QLatin1Char('0'))
        .arg(channel(base.g, pulse.g), 2, 16, QLatin1Char('0'))
        .arg(channel(base.b, pulse.b), 2, 16, QLatin1Char('0'));
}

SoftPulse::SoftPulse(QLabel* label, Rgb base, Rgb pulse, int steps, int delay_ms)
    : QObject(label),
      label_(label),
      base_(base),
      pulse_(pulse),
      steps_(steps),
      timer_(new QTimer(this)) {
    timer_->setInterval(std::max(0, delay_ms));
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &SoftPulse::tick);
    // Colours the label at once instead of after the first interval.
    tick();
    timer_->start();
}

void SoftPulse::tick() {
    if (!label_) {
        stop();
        return;
    }
    set_text_colour(label_, QColor(soft_pulse_colour(base_, pulse_, step_, steps_)));
    step_ += direction_;
    // Turns round at either end: once step_ has counted up to steps_, the next tick shows the full
    // pulse colour and then counts down.
    if (step_ >= steps_ || step_ <= 0)
        direction_ = -direction_;
}

void SoftPulse::stop() {
    timer_->stop();
}

}  // namespace quelvo
