// The question sets of a practice exam and of the Simulation Exam.

#include "bank/bank_loader.h"
#include "portal/attempt_figures.h"
#include "portal/student_portal.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace quelvo {

namespace {

const QString SIMULATION_EXAM = QStringLiteral("Simulation Exam");
constexpr int PRACTICE_SET_SIZE = 100;
constexpr int SIMULATION_SIZE = 100;

}  // namespace

int next_attempt_number(QUELVO_PRO& portal, const QString& exam_key) {
    try {
        return portal._get_attempt_info(exam_key).attempts + 1;
    } catch (const std::exception& error) {
        std::printf("[WARN] Could not read previous attempts of %s: %s\n",
                    exam_key.toUtf8().constData(), error.what());
        std::fflush(stdout);
    } catch (...) {
        std::printf("[WARN] Could not read previous attempts of %s\n",
                    exam_key.toUtf8().constData());
        std::fflush(stdout);
    }
    return 1;
}

void QUELVO_PRO::load_questions_for_subject(const QString& subject) {
    current_subject = subject;
    current_mode = QStringLiteral("practice");

    const auto pool_it = shuffled_question_bank.find(subject);
    const QuestionList empty;
    const QuestionList& pool = pool_it != shuffled_question_bank.end() ? pool_it->second : empty;
    const int n = static_cast<int>(pool.size());
    if (n == 0) {
        boxes().error(QStringLiteral("No Questions"),
                      QStringLiteral("No questions available for subject: ") + subject);
        return;
    }

    // The set walks the pool from where the previous set of this subject ended; near the end
    // it takes the rest and wraps around once, so a short pool gives a shorter set.
    const auto start_it = cycle_start_indices.find(subject);
    int s = start_it != cycle_start_indices.end() ? start_it->second : 0;
    if (s < 0 || s >= n)
        s = 0;
    QuestionList set;
    if (s + PRACTICE_SET_SIZE > n) {
        set.assign(pool.begin() + s, pool.end());
        set.insert(set.end(), pool.begin(), pool.begin() + (s + PRACTICE_SET_SIZE) % n);
    } else {
        set.assign(pool.begin() + s, pool.begin() + s + PRACTICE_SET_SIZE);
    }
    cycle_start_indices[subject] = (s + PRACTICE_SET_SIZE) % n;

    answers[subject] = std::vector<QString>(set.size());
    questions[subject] = std::move(set);
    current_question_index = 0;
    current_exam_key = subject;
    current_attempt_number = next_attempt_number(*this, subject);
    show_exam_window();
}

void QUELVO_PRO::load_simulation_exam() {
    QuestionList candidates;
    for (const auto& [subject, list] : full_question_bank) {
        if (is_professional_subject(subject))
            continue;
        for (const QuestionItem& item : list) {
            QuestionItem copy = item;
            if (!copy.source_subject || copy.source_subject->isEmpty())
                copy.source_subject = subject;
            candidates.push_back(std::move(copy));
        }
    }
    if (static_cast<int>(candidates.size()) < SIMULATION_SIZE) {
        boxes().error(QStringLiteral("Insufficient Questions"),
                      QStringLiteral("Not enough questions in the question bank (excluding "
                                     "Profession subjects) for simulation exam."));
        return;
    }
    std::shuffle(candidates.begin(), candidates.end(), rng());
    candidates.resize(SIMULATION_SIZE);

    current_subject = SIMULATION_EXAM;
    current_mode = QStringLiteral("simulation");
    questions[SIMULATION_EXAM] = std::move(candidates);
    answers[SIMULATION_EXAM] = std::vector<QString>(SIMULATION_SIZE);
    current_question_index = 0;
    current_exam_key = SIMULATION_EXAM;
    current_attempt_number = next_attempt_number(*this, SIMULATION_EXAM);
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
