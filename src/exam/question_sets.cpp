/*
 * Picks questions as copies from pools that stay unchanged. Practice sets walk a pool in order and
 * hand back the start of the next set, while the two exams draw with the caller's random
 * generator. The real exam turns its quotas into one draw per subject, then shuffles what was
 * gathered. Both exams return nothing rather than a set that is too small.
 */
#include "exam/question_sets.h"

#include "bank/bank_loader.h"
#include "exam/exam_keys.h"

#include <algorithm>
#include <numeric>

namespace quelvo {

PracticeSet next_practice_set(const QuestionList& pool, int start, int size) {
    const int n = static_cast<int>(pool.size());
    if (n == 0)
        return {};
    int s = start;
    if (s < 0 || s >= n)
        s = 0;
    PracticeSet set;
    if (s + size > n) {
        set.questions.assign(pool.begin() + s, pool.end());
        // With 250 questions, start 200 and size 100, the set takes indices 200 to 249 and then 0
        // to 49, and the next set starts at 50.
        set.questions.insert(set.questions.end(), pool.begin(), pool.begin() + (s + size) % n);
    } else {
        set.questions.assign(pool.begin() + s, pool.begin() + s + size);
    }
    set.next_start = (s + size) % n;
    return set;
}

std::optional<QuestionList> draw_simulation(const QuestionBank& bank, std::mt19937_64& rng) {
    QuestionList candidates;
    for (const auto& [subject, list] : bank) {
        if (is_professional_subject(subject))
            continue;
        for (const QuestionItem& item : list) {
            QuestionItem copy = item;
            if (!copy.source_subject || copy.source_subject->isEmpty())
                copy.source_subject = subject;
            candidates.push_back(std::move(copy));
        }
    }
    // Checked before resize(), which would fill up a shorter list with default items.
    if (static_cast<int>(candidates.size()) < SIMULATION_SIZE)
        return std::nullopt;
    std::shuffle(candidates.begin(), candidates.end(), rng);
    candidates.resize(SIMULATION_SIZE);
    return candidates;
}

std::vector<int> general_quotas(int subjects) {
    if (subjects <= 0)
        return {};
    // Three subjects get 13 each with 1 left over, so the quotas are 14, 13 and 13. Above 40
    // subjects the minimum of 1 takes the sum past the share, and extra stays 0.
    const int quota = std::max(1, REAL_EXAM_GENERAL_SHARE / subjects);
    const int extra = std::max(0, REAL_EXAM_GENERAL_SHARE - quota * subjects);
    std::vector<int> quotas(static_cast<std::size_t>(subjects), quota);
    for (int i = 0; i < subjects && i < extra; ++i)
        ++quotas[static_cast<std::size_t>(i)];
    return quotas;
}

void draw_into(QuestionList& out, const QuestionList& pool, int count, std::mt19937_64& rng) {
    const int n = static_cast<int>(pool.size());
    const int k = std::min(count, n);
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // A partial Fisher-Yates shuffle over indices: each step swaps one not yet used into place i,
    // so no position is drawn twice and the pool itself keeps its order.
    for (int i = 0; i < k; ++i) {
        std::uniform_int_distribution<int> pick(i, n - 1);
        std::swap(order[i], order[pick(rng)]);
        out.push_back(pool[order[i]]);
    }
}

namespace {

// draw_into, each new copy tagged with the pool's subject unless it has one.
void draw_tagged(QuestionList& out, const SubjectPool& pool, int count, std::mt19937_64& rng) {
    static const QuestionList empty;
    // Items before this position came from earlier pools and must not be tagged with this subject.
    const std::size_t from = out.size();
    draw_into(out, pool.questions ? *pool.questions : empty, count, rng);
    for (std::size_t j = from; j < out.size(); ++j) {
        if (!out[j].source_subject || out[j].source_subject->isEmpty())
            out[j].source_subject = pool.subject;
    }
}

}  // namespace

std::optional<QuestionList> assemble_real_exam(const std::vector<SubjectPool>& general,
                                               const SubjectPool& profession,
                                               std::mt19937_64& rng) {
    const std::vector<int> quotas = general_quotas(static_cast<int>(general.size()));
    QuestionList gathered;
    // Up to 40 General pools, the quotas and the profession's share add up to exactly 70, and no
    // pool makes up for another, so a single short one means no exam.
    for (std::size_t i = 0; i < general.size(); ++i)
        draw_tagged(gathered, general[i], quotas[i], rng);
    draw_tagged(gathered, profession, REAL_EXAM_PROFESSION_SHARE, rng);
    if (static_cast<int>(gathered.size()) < REAL_EXAM_SIZE)
        return std::nullopt;
    // Shuffled before the cut, so that subjects are mixed and any surplus is dropped at random
    // instead of from the profession's questions at the end.
    std::shuffle(gathered.begin(), gathered.end(), rng);
    gathered.resize(REAL_EXAM_SIZE);
    return gathered;
}

}  // namespace quelvo
