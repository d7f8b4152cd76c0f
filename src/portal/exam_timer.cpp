#include "exam/exam_texts.h"
#include "portal/exam_screen.h"
#include "portal/review_screen.h"
#include "portal/student_portal.h"
#include "widgets/widget_colours.h"

#include <QLabel>
#include <QTimer>

#include <QElapsedTimer>

namespace quelvo {

namespace {

void cancel_tick(QPointer<QTimer>& tick) {
    if (tick) {
        tick->stop();
        tick->deleteLater();
    }
    tick.clear();
}

}  // namespace

// The exam's time is a deadline on a steady clock, set when an attempt's exam window is first
// shown. Ticks only display it: time spent on the review screen, behind an open box or in a
// slow event loop counts, and a return to the exam window shows the time really left.

qint64 QUELVO_PRO::_monotonic_ms() const {
    if (environment_.monotonic_ms)
        return environment_.monotonic_ms();
    static const QElapsedTimer steady = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return steady.elapsed();
}

std::optional<int> QUELVO_PRO::remaining_seconds() const {
    if (!sitting_._exam_deadline_ms)
        return std::nullopt;
    const qint64 left_ms = *sitting_._exam_deadline_ms - _monotonic_ms();
    if (left_ms <= 0)
        return 0;
    return static_cast<int>((left_ms + 999) / 1000);  // a second begun counts as left
}

void QUELVO_PRO::_stop_exam_clock() {
    sitting_._exam_deadline_ms.reset();
    remaining.reset();
    cancel_tick(timer_id);
}

void QUELVO_PRO::start_timer(int seconds) {
    cancel_tick(timer_id);
    sitting_._exam_deadline_ms = _monotonic_ms() + static_cast<qint64>(seconds) * 1000;
    remaining = seconds;
    time_warning_shown = false;
    timer_blink_state = false;
    _time_hidden = false;
    update_timer();
}

void QUELVO_PRO::_resume_timer() {
    cancel_tick(timer_id);
    const auto left = remaining_seconds();
    if (!left || _exam_submitted) {
        remaining.reset();
        return;
    }
    // The screen is still being built: the time is shown now, and a warning or time-up that
    // fell due meanwhile comes from a tick once control is back in the event loop.
    remaining = *left;
    if (!_show_time_left(*left))
        return;
    _schedule_tick(0);
}

QLabel* QUELVO_PRO::_clock_label() const {
    // A label counts as gone once a screen switch has detached it from the controller.
    if (_exam_screen && _exam_screen->timer_label && isAncestorOf(_exam_screen->timer_label))
        return _exam_screen->timer_label;
    if (_review_screen && _review_screen->review_timer_label &&
        isAncestorOf(_review_screen->review_timer_label))
        return _review_screen->review_timer_label;
    return nullptr;
}

bool QUELVO_PRO::_show_time_left(int left) {
    QLabel* label = _clock_label();
    if (!label)
        return false;
    // The last five minutes blink: red on an even number of seconds left, the header's own
    // colour (invisible) on an odd one; yellow before.
    QString colour = QStringLiteral("yellow");
    timer_blink_state = false;
    if (left <= 300) {
        timer_blink_state = left % 2 == 0;
        colour = timer_blink_state ? QStringLiteral("red") : EXAM_NAV_BG;
    }
    const QString time = clock_text(left);
    const bool exam_clock = _exam_screen && label == _exam_screen->timer_label;
    label->setText(exam_clock ? time : QStringLiteral("Time left: ") + time);
    set_text_colour(label, QColor(colour));
    if (exam_clock)
        _show_time_hidden_state(left);
    return true;
}

void QUELVO_PRO::_schedule_tick(int delay_ms) {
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
    tick->start(delay_ms);
}

void QUELVO_PRO::update_timer() {
    cancel_tick(timer_id);
    auto left = remaining_seconds();
    if (!left || _exam_submitted) {
        remaining.reset();
        return;
    }
    remaining = *left;
    if (!_show_time_left(*left)) {
        // No exam screen shows the time: the countdown display ends silently. The deadline
        // stays, so a later showing of the exam resumes it.
        remaining.reset();
        return;
    }

    if (*left <= 300 && *left > 0 && !time_warning_shown) {
        time_warning_shown = true;
        boxes().info(QStringLiteral("Time Warning"),
                     QStringLiteral("You have 5 minutes remaining...\n\n"
                                    "Please review and submit your answers."));
        // The time went on while the box was open.
        left = remaining_seconds();
        if (!left || _exam_submitted) {
            remaining.reset();
            return;
        }
        remaining = *left;
        if (!_show_time_left(*left)) {
            remaining.reset();
            return;
        }
    }
    if (*left <= 0) {
        remaining.reset();
        boxes().info(QStringLiteral("Time's up"),
                     QStringLiteral("Time is up! Your exam will be submitted automatically."));
        _submit_automatically();
        return;
    }
    // The next tick falls when the shown second ends, so the display keeps to the deadline.
    const qint64 left_ms = *sitting_._exam_deadline_ms - _monotonic_ms();
    const qint64 until_change = left_ms - static_cast<qint64>(*left - 1) * 1000;
    _schedule_tick(static_cast<int>(std::clamp<qint64>(until_change, 1, 1000)));
}

}  // namespace quelvo
