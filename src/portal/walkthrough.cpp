// The walkthrough of the exam screen: five sample questions about the screen itself, with
// callouts pointing in turn at its controls. It is an exam like any other on the screen, but
// nothing of it is written: no sitting file, no statistics, no question records.

#include "exam/walkthrough.h"
#include "exam/exam_keys.h"
#include "portal/exam_screen.h"
#include "portal/student_portal.h"
#include "records/progress_client.h"
#include "widgets/callout.h"

#include <QPushButton>
#include <QTimer>

namespace quelvo {

namespace {

const QString BUTTON_TEXT = QStringLiteral("Try the exam screen");

}  // namespace

QPushButton* QUELVO_PRO::_walkthrough_button(QWidget* parent) {
    auto* button = new QPushButton(BUTTON_TEXT, parent);
    button->setObjectName(QStringLiteral("walkthrough_button"));
    button->setFont(BASE_FONT());
    button->setToolTip(
        QStringLiteral("A sample exam of five questions that shows the exam "
                       "screen step by step; nothing is recorded"));
    connect(button, &QPushButton::clicked, this, [this] { start_walkthrough(); });
    return button;
}

void QUELVO_PRO::start_walkthrough() {
    SittingStart start{WALKTHROUGH_EXAM, MODE_PRACTICE, walkthrough_questions()};
    start.attempt_number = 1;
    _walkthrough = true;
    _walkthrough_step = 0;
    // show_exam_window shows the callout of the current step.
    _begin_sitting(std::move(start));
}

void QUELVO_PRO::_show_walkthrough_step(int step) {
    const auto& steps = walkthrough_steps();
    _walkthrough_step = step;
    if (step < 0 || step >= static_cast<int>(steps.size())) {
        if (_callout)
            _callout->deleteLater();
        // The student goes on with the sample exam from the keyboard.
        if (_exam_screen)
            if (auto* next = _exam_screen->findChild<QWidget*>(QStringLiteral("next_button")))
                next->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto* content = findChild<QWidget*>(QStringLiteral("exam_content"));
    QWidget* target =
        content ? content->findChild<QWidget*>(steps[static_cast<std::size_t>(step)].target)
                : nullptr;
    if (!content || !target)
        return;
    if (!_callout || _callout->parentWidget() != content) {
        if (_callout)
            _callout->deleteLater();
        _callout = new Callout(content, QStringLiteral("Next"), QStringLiteral("Skip walkthrough"));
        _callout->setFont(BASE_FONT());
        connect(_callout, &Callout::next_requested, this,
                [this] { _show_walkthrough_step(_walkthrough_step + 1); });
        connect(_callout, &Callout::skip_requested, this, [this] { _skip_walkthrough(); });
    }
    _callout->point_at(target, steps[static_cast<std::size_t>(step)].text,
                       QStringLiteral("Step %1 of %2").arg(step + 1).arg(steps.size()));
}

void QUELVO_PRO::_skip_walkthrough() {
    if (!_walkthrough || !_callout)
        return;
    // Leaving may run from the callout's own button: the screen switch waits for the loop.
    QTimer::singleShot(0, this, [this] { _leave_walkthrough(); });
}

void QUELVO_PRO::_finish_walkthrough() {
    boxes().info(BUTTON_TEXT, QStringLiteral("That was the exam screen. Nothing of this sample "
                                             "exam was recorded."));
    _leave_walkthrough();
}

void QUELVO_PRO::_leave_walkthrough() {
    if (!_walkthrough)
        return;
    _walkthrough = false;
    _walkthrough_step = -1;
    // Its clock stops with it.
    _exam_submitted = true;
    _stop_exam_clock();
    sitting_.forget();
    if (calculator_window)
        calculator_window->hide();
    show_subject_selection();
}

void QUELVO_PRO::_offer_walkthrough() {
    // Read and marked in one job, so that it is offered once whatever happens next.
    _progress_client()->offer_walkthrough_once(
        student_name, this, [this, student = student_name](std::optional<bool> offer_now) {
            // Only on the subject selection it was meant for, and without taking the focus
            // from what the student is doing there.
            auto* content = findChild<QWidget*>(QStringLiteral("subject_selection_content"));
            auto* button =
                content ? content->findChild<QPushButton*>(QStringLiteral("walkthrough_button"))
                        : nullptr;
            if (!offer_now.value_or(false) || student != student_name || !button)
                return;
            auto* offer = new Callout(content, BUTTON_TEXT, QStringLiteral("Not now"));
            offer->setObjectName(QStringLiteral("walkthrough_offer"));
            offer->setFont(BASE_FONT());
            connect(offer, &Callout::next_requested, this,
                    [this] { QTimer::singleShot(0, this, [this] { start_walkthrough(); }); });
            connect(offer, &Callout::skip_requested, offer, &QObject::deleteLater);
            offer->point_at(button,
                            QStringLiteral("New here? Try the exam screen on five sample "
                                           "questions before your first exam. It stays "
                                           "here under “Try the exam screen”."),
                            BUTTON_TEXT, /*take_focus=*/false);
        });
}

}  // namespace quelvo
