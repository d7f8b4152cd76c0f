#include "portal/exam_scoring.h"
#include "portal/student_portal.h"

#include <array>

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
    if (timer_id) {
        timer_id->stop();
        timer_id->deleteLater();
    }
    timer_id.clear();

    static const QuestionList no_questions;
    static const std::vector<QString> no_answers;
    const auto q_it = current_subject ? questions.find(*current_subject) : questions.end();
    const auto a_it = current_subject ? answers.find(*current_subject) : answers.end();
    const ExamResult result =
        score_exam_answers(q_it == questions.end() ? no_questions : q_it->second,
                           a_it == answers.end() ? no_answers : a_it->second);

    const QString mode = current_mode.isEmpty() ? QStringLiteral("practice") : current_mode;
    const QString key = current_subject && !current_subject->isEmpty()
                            ? *current_subject
                            : QStringLiteral("Simulation Exam");
    std::optional<SimulationAnalytics> analytics;
    if (mode == QLatin1String("simulation")) {
        try {
            analytics = analyze_simulation_performance();
        } catch (...) {
            analytics.reset();
        }
    }

    record_exam_result(key, result.score_percent, result.total, result.attempted, result.correct,
                       result.wrong, mode, analytics);
    ++_submissions_recorded;
    show_results(result.total, result.attempted, result.correct, result.wrong,
                 result.score_percent);
}

QString QUELVO_PRO::get_mentor_comment(double score) const {
    struct Band {
        double lower;
        const char* headline;
        const char* second;
    };
    static const std::array<Band, 8> bands = {{
        {91, "Congratulations, you are a CBT “Champion”",
         "Outstanding mastery and excellence—keep raising the bar!"},
        {81, "Congratulations, you are a CBT “Trailblazer”",
         "Great performance — the path to mastery is clear!"},
        {76, "Congratulations, you are a CBT “Legend”",
         "You’ve demonstrated mastery and excellence. Keep setting the pace!"},
        {71, "Great job! You are a CBT “Pathfinder”",
         "Very good performance — push a bit more to enter Legend territory!"},
        {66, "Well done! You are a CBT “Master”",
         "You’ve done really well. You’re steps away from Champion status!"},
        {61, "Good effort! You are a CBT “Achiever”",
         "You’re doing good. With a bit more push, greatness is within reach!"},
        {56, "Keep going! You are a CBT “Striver”",
         "You’re on the path. Keep working hard — improvement is inevitable!"},
        {51, "Don’t stop now! You are a CBT “Resilient Warrior”",
         "You’ve shown effort. A little more consistency and you’ll soar!"},
    }};
    for (const Band& band : bands) {
        if (score >= band.lower)
            return QString::fromUtf8(band.headline) + QLatin1Char('\n') +
                   QString::fromUtf8(band.second);
    }
    return QStringLiteral(
        "The journey has started! You are a CBT “Believer”\n"
        "You’ve tried. You can do it. Don’t give up — greatness starts here!");
}

}  // namespace quelvo
