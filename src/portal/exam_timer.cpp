#include "portal/student_portal.h"
#include "widgets/widget_colours.h"

#include <QLabel>
#include <QTimer>

namespace quelvo {

namespace {

QString format_clock(int seconds) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

void cancel_tick(QPointer<QTimer>& tick) {
    if (tick) {
        tick->stop();
        tick->deleteLater();
    }
    tick.clear();
}

}  // namespace

void QUELVO_PRO::start_timer(int seconds) {
    cancel_tick(timer_id);
    remaining = seconds;
    time_warning_shown = false;
    timer_blink_state = false;
    update_timer();
}

void QUELVO_PRO::update_timer() {
    if (!remaining) {
        timer_id.clear();
        return;
    }
    const int left = *remaining;
    // The label counts as gone once a screen switch has detached it from the controller.
    if (!timer_label || !isAncestorOf(timer_label)) {
        remaining.reset();
        cancel_tick(timer_id);
        return;
    }
    QString colour;
    if (left <= 300) {
        timer_blink_state = !timer_blink_state;
        colour = timer_blink_state ? QStringLiteral("red") : EXAM_NAV_BG;
    } else {
        colour = QStringLiteral("yellow");
        timer_blink_state = false;
    }
    timer_label->setText(format_clock(std::max(0, left)));
    set_text_colour(timer_label, QColor(colour));

    if (left == 300 && !time_warning_shown) {
        time_warning_shown = true;
        boxes().info(QStringLiteral("Time Warning"),
                     QStringLiteral("You have 5 minutes remaining...\n\n"
                                    "Please review and submit your answers."));
    }
    if (left <= 0) {
        remaining.reset();
        cancel_tick(timer_id);
        boxes().info(QStringLiteral("Time's up"),
                     QStringLiteral("Time is up! Your exam will be submitted automatically."));
        _submit_automatically();
        return;
    }
    remaining = left - 1;
    // At most one countdown: a tick still pending (a tick run by hand) is replaced.
    cancel_tick(timer_id);
    auto* tick = new QTimer(this);
    tick->setSingleShot(true);
    connect(tick, &QTimer::timeout, this, [this, tick] {
        tick->deleteLater();
        if (timer_id == tick)
            timer_id.clear();
        update_timer();
    });
    timer_id = tick;
    tick->start(1000);
}

}  // namespace quelvo
