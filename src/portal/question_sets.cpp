// The question sets of a practice exam and of the Simulation Exam, and the beginning of every
// sitting.

#include "exam/question_sets.h"
#include "exam/exam_keys.h"
#include "portal/student_portal.h"

namespace quelvo {

void QUELVO_PRO::_begin_sitting(SittingStart start) {
    if (!start.attempt_number)
        start.attempt_number = _next_attempt_number(start.exam_key);
    sitting_.begin(std::move(start));
    show_exam_window();
}

void QUELVO_PRO::load_questions_for_subject(const QString& subject) {
    const QString mode = std::exchange(_study_next_sitting, false) ? MODE_STUDY : MODE_PRACTICE;
    // The exam's name and mode are taken before the pool is looked at, also when it is empty.
    sitting_.current_subject = subject;
    sitting_.current_mode = mode;

    const auto pool_it = shuffled_question_bank.find(subject);
    const QuestionList empty;
    const QuestionList& pool = pool_it != shuffled_question_bank.end() ? pool_it->second : empty;
    if (pool.empty()) {
        boxes().error(QStringLiteral("No Questions"),
                      QStringLiteral("No questions available for subject: ") + subject);
        return;
    }

    // Each set of a subject starts where the previous one ended.
    const auto start_it = cycle_start_indices.find(subject);
    PracticeSet practice = next_practice_set(
        pool, start_it != cycle_start_indices.end() ? start_it->second : 0, PRACTICE_SET_SIZE);
    cycle_start_indices[subject] = practice.next_start;
    SittingStart start{subject, mode, std::move(practice.questions)};
    _begin_sitting(std::move(start));
}

void QUELVO_PRO::load_simulation_exam() {
    std::optional<QuestionList> candidates = draw_simulation(full_question_bank, rng());
    if (!candidates) {
        boxes().error(QStringLiteral("Insufficient Questions"),
                      QStringLiteral("Not enough questions in the question bank (excluding "
                                     "Profession subjects) for simulation exam."));
        return;
    }

    _begin_sitting({SIMULATION_EXAM, MODE_SIMULATION, std::move(*candidates)});
}

std::optional<SimulationAnalytics> QUELVO_PRO::analyze_simulation_performance() {
    if (sitting_.current_subject != SIMULATION_EXAM || sitting_.exam_questions().empty() ||
        sitting_.exam_answers().empty())
        return std::nullopt;
    return analyze_simulation(sitting_.exam_questions(), sitting_.exam_answers());
}

}  // namespace quelvo
