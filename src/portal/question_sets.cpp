// The question sets of a practice exam and of the Simulation Exam.

#include "exam/question_sets.h"
#include "exam/exam_keys.h"
#include "portal/student_portal.h"

namespace quelvo {

void QUELVO_PRO::load_questions_for_subject(const QString& subject) {
    current_subject = subject;
    current_mode = std::exchange(_study_next_sitting, false) ? MODE_STUDY : MODE_PRACTICE;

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
    QuestionList set = std::move(practice.questions);

    answers[subject] = std::vector<QString>(set.size());
    flagged.erase(subject);
    questions[subject] = std::move(set);
    current_question_index = 0;
    current_exam_key = subject;
    current_attempt_number = _next_attempt_number(subject);
    show_exam_window();
}

void QUELVO_PRO::load_simulation_exam() {
    std::optional<QuestionList> candidates = draw_simulation(full_question_bank, rng());
    if (!candidates) {
        boxes().error(QStringLiteral("Insufficient Questions"),
                      QStringLiteral("Not enough questions in the question bank (excluding "
                                     "Profession subjects) for simulation exam."));
        return;
    }

    current_subject = SIMULATION_EXAM;
    current_mode = MODE_SIMULATION;
    questions[SIMULATION_EXAM] = std::move(*candidates);
    answers[SIMULATION_EXAM] = std::vector<QString>(SIMULATION_SIZE);
    flagged.erase(SIMULATION_EXAM);
    current_question_index = 0;
    current_exam_key = SIMULATION_EXAM;
    current_attempt_number = _next_attempt_number(SIMULATION_EXAM);
    show_exam_window();
}

std::optional<SimulationAnalytics> QUELVO_PRO::analyze_simulation_performance() {
    if (current_subject != SIMULATION_EXAM)
        return std::nullopt;
    const auto q = questions.find(SIMULATION_EXAM);
    const auto a = answers.find(SIMULATION_EXAM);
    if (q == questions.end() || a == answers.end() || q->second.empty() || a->second.empty())
        return std::nullopt;
    return analyze_simulation(q->second, a->second);
}

}  // namespace quelvo
