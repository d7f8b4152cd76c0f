#pragma once

// The question sets of a practice exam, the Simulation Exam and the REAL EXAM, drawn from the
// bank without any widget. Every draw takes the one generator of the portal.

#include "bank/question_item.h"

#include <QStringList>

#include <optional>
#include <random>
#include <vector>

namespace quelvo {

// One practice set and where the next set of the same subject starts.
struct PracticeSet {
    QuestionList questions;
    int next_start = 0;
};

// The set walks `pool` from `start` (0 when out of range); near the end it takes the rest and
// wraps around once, so a pool shorter than `size` gives a shorter set. An empty pool gives an
// empty set.
PracticeSet next_practice_set(const QuestionList& pool, int start, int size);

// SIMULATION_SIZE questions drawn at random from every General subject of `bank` (each item
// keeps its subject as source subject), or nothing when the bank holds fewer.
std::optional<QuestionList> draw_simulation(const QuestionBank& bank, std::mt19937_64& rng);

// The number of questions each of `subjects` General subjects gives to the REAL EXAM: an equal
// share of REAL_EXAM_GENERAL_SHARE (at least 1), the first ones one more for the remainder.
std::vector<int> general_quotas(int subjects);

// `count` questions drawn at random without replacement from `pool` (all when it is shorter),
// appended to `out`.
void draw_into(QuestionList& out, const QuestionList& pool, int count, std::mt19937_64& rng);

// A subject's name and its pool of questions.
struct SubjectPool {
    QString subject;
    const QuestionList* questions = nullptr;
};

// The REAL EXAM: each General pool's quota, then REAL_EXAM_PROFESSION_SHARE from the
// Professional pool, shuffled and cut to REAL_EXAM_SIZE; nothing when fewer were gathered.
// Every drawn copy without a source subject carries the subject it came from, for the
// per-question records.
std::optional<QuestionList> assemble_real_exam(const std::vector<SubjectPool>& general,
                                               const SubjectPool& profession, std::mt19937_64& rng);

}  // namespace quelvo
