#include "exam/exam_keys.h"
#include "portal/student_portal.h"
#include "records/analytics_json.h"
#include "records/mentor_comment.h"
#include "records/scoring.h"
#include "records/stats_store.h"
#include "records/submitted_attempt.h"

#include <QTimer>

#include <exception>

namespace quelvo {

void QUELVO_PRO::submit_exam() {
    if (_exam_submitted)
        return;
    const bool yes = boxes().ask_yes_no(
        QStringLiteral("Submit Exam"),
        QStringLiteral("Are you sure you want to submit your exam? You will not be able to "
                       "change your answers after this."));
    // The time may have run out while the question was open: that submission stands alone.
    if (!yes || _exam_submitted)
        return;
    _finish_submission();
}

void QUELVO_PRO::_submit_automatically() {
    if (_exam_submitted)
        return;
    // A confirmation question of the submission road may be open under the time-up message:
    // it is closed (as No), and its late answer finds the exam submitted.
    boxes().close_open_boxes();
    _finish_submission();
}

void QUELVO_PRO::_finish_submission() {
    _exam_submitted = true;
    _stop_exam_clock();
    // The calculator belongs to the exam.
    if (calculator_window)
        calculator_window->hide();
    if (_walkthrough) {
        _finish_walkthrough();
        return;
    }
    if (_in_study()) {
        _finish_study_sitting();  // no exam attempt: no statistics line, no journal
        return;
    }

    const ExamResult result = score_exam(sitting_.exam_questions(), sitting_.exam_answers());

    const QString mode = sitting_.current_mode.isEmpty() ? MODE_PRACTICE : sitting_.current_mode;
    const std::optional<QString>& subject = sitting_.current_subject;
    const QString key = subject && !subject->isEmpty() ? *subject : SIMULATION_EXAM;
    std::optional<SimulationAnalytics> analytics;
    if (mode == MODE_SIMULATION)
        analytics = _simulation_analytics();

    // The scored attempt is written ahead of everything else, to its sitting file: the
    // statistics file and the question rows are then brought up to date from it, and an app
    // that stops in between completes them at its next start.
    SubmittedAttempt attempt;
    attempt.student = student_name;
    attempt.exam_key = key;
    attempt.mode = mode;
    attempt.subject = subject.value_or(key);
    attempt.taken_at = now();
    attempt.taken_at = attempt.taken_at.addMSecs(-attempt.taken_at.time().msec());
    attempt.figures = result;
    attempt.attempt_number = _get_attempt_info(key).attempts + 1;
    if (analytics)
        attempt.analytics = analytics_to_json(*analytics);
    attempt.answers = sitting_.exam_answers();
    attempt.answers.resize(sitting_.exam_questions().size());
    _journal_submit(attempt);

    _ensure_stats_loaded();
    sitting_.current_attempt_number = exam_stats->record_submitted(attempt, /*unless_held=*/false);
    attempt.attempt_number = sitting_.current_attempt_number;
    if (_after_statistics_write)
        _after_statistics_write();
    ++_submissions_recorded;
    _journal_statistics_written(attempt.attempt_id);
    show_results(result);
}

QString QUELVO_PRO::get_mentor_comment(double score) const {
    return mentor_comment_for(score);
}

std::optional<SimulationAnalytics> QUELVO_PRO::_simulation_analytics() {
    try {
        return analyze_simulation_performance();
    } catch (const std::exception& e) {
        console()(QStringLiteral("[WARN] Simulation analysis left out: %1")
                      .arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

}  // namespace quelvo
