// Practice-set cycling, the Simulation draw and the REAL EXAM quotas and assembly.

#include "exam/exam_keys.h"
#include "exam/question_sets.h"

#include <gtest/gtest.h>

#include <set>

using namespace quelvo;

namespace {

// `n` questions named "<prefix> <i>", each with A correct.
QuestionList numbered(const QString& prefix, int n) {
    QuestionList list;
    for (int i = 0; i < n; ++i)
        list.push_back({QStringLiteral("%1 %2").arg(prefix).arg(i),
                        {"a", "b", "c", "d"},
                        "A",
                        std::nullopt,
                        {}});
    return list;
}

// Recovers the numbers that numbered() put into the texts: the part after the last space is read,
// so "Q 42" gives 42. toInt() gives 0 for text that is no number, so this only makes sense for
// lists built by numbered().
std::vector<int> indices_of(const QuestionList& set) {
    std::vector<int> out;
    for (const QuestionItem& item : set)
        out.push_back(item.question.text().section(QLatin1Char(' '), -1).toInt());
    return out;
}

// Half-open: `last` is left out, so range(200, 250) holds 50 numbers and range(3, 3) none.
std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i < last; ++i)
        out.push_back(i);
    return out;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(PracticeSets, WalkThePoolAndWrapAroundOnce) {
    struct Case {
        int pool;
        std::vector<std::vector<int>> sets;
    };
    // A set runs to the end of the pool and then wraps at most once, stopping where the next set
    // starts. With 250 questions, the set from 200 takes the last 50 and then 0 to 49. With 60,
    // the set from 40 takes 20, wraps for 20 more and stops at (40 + 100) % 60 = 20, so it holds
    // 40 questions rather than 100.
    const Case cases[] = {
        {250,
         {range(0, 100), range(100, 200), join(range(200, 250), range(0, 50)), range(50, 150),
          range(150, 250), range(0, 100)}},
        {100, {range(0, 100), range(0, 100)}},
        {60,
         {join(range(0, 60), range(0, 40)), join(range(40, 60), range(0, 20)), range(20, 60),
          join(range(0, 60), range(0, 40))}},
        {30, {join(range(0, 30), range(0, 10)), join(range(10, 30), range(0, 20)), range(20, 30)}},
    };
    for (const Case& c : cases) {
        const QuestionList pool = numbered(QStringLiteral("Q"), c.pool);
        int start = 0;
        for (std::size_t k = 0; k < c.sets.size(); ++k) {
            const PracticeSet set = next_practice_set(pool, start, PRACTICE_SET_SIZE);
            EXPECT_EQ(indices_of(set.questions), c.sets[k]) << "pool " << c.pool << " set " << k;
            // The start moves on by the full set size even when the set came out shorter. For a
            // pool of 30 the starts are 0, 10, 20 and then 0 again.
            EXPECT_EQ(set.next_start, (start + PRACTICE_SET_SIZE) % c.pool);
            // Each set depends on the start the one before it returned, so the expected sets of a
            // case must stay in order.
            start = set.next_start;
        }
    }
}

TEST(PracticeSets, StartOutOfRangeBeginsAtTheTopAndEmptyPoolGivesNothing) {
    const QuestionList pool = numbered(QStringLiteral("Q"), 150);
    // 150 is one past the last index. It and the negative start below are both treated as 0.
    EXPECT_EQ(indices_of(next_practice_set(pool, 150, 100).questions), range(0, 100));
    EXPECT_EQ(indices_of(next_practice_set(pool, -3, 100).questions), range(0, 100));
    // An empty pool has no valid start, and a remainder by its size would divide by zero, so the
    // start comes back as 0.
    const PracticeSet none = next_practice_set({}, 5, 100);
    EXPECT_TRUE(none.questions.empty());
    EXPECT_EQ(none.next_start, 0);
}

TEST(SimulationDraw, NeedsOneHundredGeneralQuestions) {
    std::mt19937_64 rng(7);
    // 99 General questions; the Profession's 500 do not count.
    const QuestionBank short_bank = {{"Leadership", numbered("L", 60)},
                                     {"Code of Conduct", numbered("C", 39)},
                                     {"ICT Profession", numbered("P", 500)}};
    // 60 + 39 is one question below the minimum, which pins the exact limit.
    EXPECT_FALSE(draw_simulation(short_bank, rng));
}

TEST(SimulationDraw, DrawsDistinctTaggedGeneralCopies) {
    std::mt19937_64 rng(7);
    QuestionList tagged = numbered("C", 40);
    // A question that already names its source keeps that name; the others are tagged with the
    // bank subject they came from.
    tagged[0].source_subject = QStringLiteral("Older Subject");
    const QuestionBank bank = {{"Leadership", numbered("L", 80)},
                               {"Code of Conduct", tagged},
                               {"ICT Profession", numbered("P", 500)}};
    const auto drawn = draw_simulation(bank, rng);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->size(), std::size_t(SIMULATION_SIZE));
    // All texts in the bank differ, so this set reaches the full exam size only if no question was
    // drawn twice.
    std::set<QString> texts;
    for (const QuestionItem& item : *drawn) {
        texts.insert(item.question);
        ASSERT_TRUE(item.source_subject);
        EXPECT_FALSE(item.question.text().startsWith(QLatin1Char('P')));
        // The draw may leave out "C 0", so its older tag is checked only when it turns up.
        if (item.question == QStringLiteral("C 0"))
            EXPECT_EQ(*item.source_subject, QStringLiteral("Older Subject"));
        else if (item.question.text().startsWith(QLatin1Char('L')))
            EXPECT_EQ(*item.source_subject, QStringLiteral("Leadership"));
        else
            EXPECT_EQ(*item.source_subject, QStringLiteral("Code of Conduct"));
    }
    EXPECT_EQ(texts.size(), std::size_t(SIMULATION_SIZE));

    // The same seed draws the same exam.
    std::mt19937_64 again(7);
    // A new generator is needed because the first draw advanced `rng`. The comparison covers the
    // order of the questions too.
    EXPECT_EQ(draw_simulation(bank, again), drawn);
}

TEST(RealExam, GeneralQuotasShareForty) {
    EXPECT_EQ(general_quotas(4), (std::vector<int>{10, 10, 10, 10}));
    // 40 / 3 is 13 with 1 left over, and the remainder goes to the first subjects.
    EXPECT_EQ(general_quotas(3), (std::vector<int>{14, 13, 13}));
    EXPECT_EQ(general_quotas(1), (std::vector<int>{40}));
    // 40 / 50 would round down to 0. The minimum of one takes precedence, so the quotas then add
    // up to 50 and not 40.
    EXPECT_EQ(general_quotas(50), std::vector<int>(50, 1));  // at least one each
    EXPECT_TRUE(general_quotas(0).empty());
}

TEST(RealExam, DrawIntoTakesDistinctQuestionsOrAllOfAShortPool) {
    std::mt19937_64 rng(3);
    const QuestionList pool = numbered("G", 25);
    QuestionList out = numbered("X", 1);
    // The draw appends, so what the list already held stays in front.
    draw_into(out, pool, 10, rng);
    ASSERT_EQ(out.size(), std::size_t(11));
    EXPECT_EQ(out[0].question, QStringLiteral("X 0"));
    std::set<QString> drawn;
    for (std::size_t i = 1; i < out.size(); ++i)
        drawn.insert(out[i].question);
    EXPECT_EQ(drawn.size(), std::size_t(10));

    QuestionList all;
    // Asking for 40 from 25 gives each question once, with no repeats to make up the number.
    draw_into(all, pool, 40, rng);
    std::vector<int> got = indices_of(all);
    // The drawn order is random, so it is sorted before comparing.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, range(0, 25));
}

TEST(RealExam, AssemblesTenFromEachGeneralAndThirtyFromTheProfession) {
    std::mt19937_64 rng(11);
    const QuestionList g[4] = {numbered("A", 50), numbered("B", 50), numbered("C", 50),
                               numbered("D", 50)};
    const QuestionList profession = numbered("P", 80);
    // The pools are passed by address, so the lists must outlive the call.
    const auto exam = assemble_real_exam({{"A", &g[0]}, {"B", &g[1]}, {"C", &g[2]}, {"D", &g[3]}},
                                         {"Prof", &profession}, rng);
    ASSERT_TRUE(exam);
    ASSERT_EQ(exam->size(), std::size_t(REAL_EXAM_SIZE));
    std::map<QChar, int> per_subject;
    std::set<QString> texts;
    for (const QuestionItem& item : *exam) {
        ++per_subject[item.question.text()[0]];
        texts.insert(item.question);
        // Each copy names the subject it was drawn from.
        ASSERT_TRUE(item.source_subject);
        EXPECT_EQ(*item.source_subject, item.question.text()[0] == QLatin1Char('P')
                                            ? QStringLiteral("Prof")
                                            : QString(item.question.text()[0]));
    }
    EXPECT_EQ(per_subject,
              (std::map<QChar, int>{{'A', 10}, {'B', 10}, {'C', 10}, {'D', 10}, {'P', 30}}));
    // The prefixes keep texts distinct across subjects, so this also rules out repeats within one
    // subject.
    EXPECT_EQ(texts.size(), std::size_t(REAL_EXAM_SIZE));
}

TEST(RealExam, ShortSubjectGivesNothing) {
    std::mt19937_64 rng(11);
    const QuestionList full = numbered("A", 50);
    const QuestionList short_general = numbered("S", 9);
    const QuestionList p30 = numbered("P", 30);
    const QuestionList p29 = numbered("P", 29);
    // One subject is one question short in each call, 9 of 10 here and 29 of 30 below, while the
    // others have enough. A shortage gives no exam at all rather than a smaller one.
    EXPECT_FALSE(assemble_real_exam(
        {{"A", &full}, {"B", &full}, {"C", &full}, {"S", &short_general}}, {"P", &p30}, rng));
    EXPECT_FALSE(assemble_real_exam({{"A", &full}, {"B", &full}, {"C", &full}, {"D", &full}},
                                    {"P", &p29}, rng));
}

TEST(ExamKeys, NamesOfExamsAndModes) {
    EXPECT_EQ(REAL_EXAM, QStringLiteral("REAL EXAM"));
    EXPECT_EQ(SIMULATION_EXAM, QStringLiteral("Simulation Exam"));
    EXPECT_EQ(MODE_PRACTICE, QStringLiteral("practice"));
    EXPECT_EQ(MODE_SIMULATION, QStringLiteral("simulation"));
    EXPECT_EQ(MODE_REAL, QStringLiteral("real"));
    // The two shares, 40 and 30, must fill the exam exactly; changing one means changing the size
    // as well.
    EXPECT_EQ(REAL_EXAM_GENERAL_SHARE + REAL_EXAM_PROFESSION_SHARE, REAL_EXAM_SIZE);
}
