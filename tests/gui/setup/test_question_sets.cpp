// Practice sets walking the shuffled pool, and the Simulation Exam draw.

#include "portal/subject_selection_screen.h"
#include "setup_bank.h"
#include "tests/support/portal_fixture.h"

#include <QTest>

#include <set>

using namespace quelvo;
using namespace quelvo::testing;

using Range = std::pair<int, int>;  // [first, last) in the pool
using SetRanges = std::vector<Range>;
// Checks which questions a sitting receives: practice sets that step 100 at a time through a
// subject's shuffled pool, and a Simulation Exam drawn from the General subjects. Each test
// installs a bank of chosen sizes, calls the portal's loaders or presses its buttons, then reads
// sitting(), cycle_start_indices and the recorded boxes. Expected practice sets are written as
// ranges of pool positions, so no particular shuffle is assumed. This registration lets those
// nested ranges travel through the test data table.
Q_DECLARE_METATYPE(std::vector<SetRanges>)

class TestQuestionSets : public QObject {
    Q_OBJECT
  private slots:
    void practice_cycles_data();
    void practice_cycles();
    void practice_through_the_start_button();
    void empty_pool_gives_no_questions();
    void simulation_needs_one_hundred_general_questions();
    void simulation_draws_tagged_copies();
    void analytics_only_for_the_simulation_exam();
};

// Each row lists the sets that successive loads must give. The next start is (start + 100) % pool
// size. If start + 100 goes past the pool's end, the set runs from start to the end and then from
// 0 up to the next start.
void TestQuestionSets::practice_cycles_data() {
    QTest::addColumn<int>("pool_size");
    QTest::addColumn<std::vector<SetRanges>>("sets");
    // The starts are 0, 100, 200, 50, 150 and 0 again, so the sixth set repeats the first. The
    // third set wraps: 50 questions from the end, then 50 from the front.
    QTest::newRow("250") << 250
                         << std::vector<SetRanges>{{{0, 100}},  {{100, 200}}, {{200, 250}, {0, 50}},
                                                   {{50, 150}}, {{150, 250}}, {{0, 100}}};
    QTest::newRow("100") << 100 << std::vector<SetRanges>{{{0, 100}}, {{0, 100}}, {{0, 100}}};
    // A pool below 100 can repeat questions within a set: the first has 60 + 40 = 100, with
    // positions 0 to 39 twice. The next two hold only 40 each, because the wrapped part stops at
    // the next start, 20 and then 0.
    QTest::newRow("60") << 60
                        << std::vector<SetRanges>{{{0, 60}, {0, 40}},
                                                  {{40, 60}, {0, 20}},
                                                  {{20, 60}},
                                                  {{0, 60}, {0, 40}}};
    // 100 % 50 is 0, so the start never moves and each set is the pool once, not twice.
    QTest::newRow("50") << 50 << std::vector<SetRanges>{{{0, 50}}, {{0, 50}}};
    // The starts are 0, 10, 20 and 0, giving sets of 40, 40, 10 and 40 questions.
    QTest::newRow("30") << 30
                        << std::vector<SetRanges>{{{0, 30}, {0, 10}},
                                                  {{10, 30}, {0, 20}},
                                                  {{20, 30}},
                                                  {{0, 30}, {0, 10}}};
}

void TestQuestionSets::practice_cycles() {
    QFETCH(int, pool_size);
    QFETCH(std::vector<SetRanges>, sets);
    PortalFixture fx;
    const QString subject = QStringLiteral("Leadership");
    install_bank(fx.portal(), {{subject, pool_size}, {QStringLiteral("Code of Conduct"), 20}});
    QUELVO_PRO* p = fx.portal();
    // The expected sets are cut from the portal's own shuffled pool, so this order has to stay the
    // same across all the loads below.
    const QuestionList& pool = p->shuffled_question_bank.at(subject);

    int expected_start = 0;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        QuestionList expected;
        for (const auto& [first, last] : sets[k])
            expected.insert(expected.end(), pool.begin() + first, pool.begin() + last);
        // Moved on before the load, because it is compared with the start index that the load
        // leaves for the next set. With 60 questions it goes 0, 40, 20, 0.
        expected_start = (expected_start + 100) % pool_size;

        // A leftover position, so that the check for 0 below proves the load resets it.
        p->sitting().current_question_index = 7;
        p->load_questions_for_subject(subject);
        QVERIFY(fx.boxes().shown.empty());
        QCOMPARE(p->sitting().questions.at(subject).size(), expected.size());
        QVERIFY2(p->sitting().questions.at(subject) == expected, qPrintable(QString::number(k)));
        // One empty answer for each question, including those that occur twice in a set.
        QCOMPARE(p->sitting().answers.at(subject), std::vector<QString>(expected.size()));
        QCOMPARE(p->cycle_start_indices.at(subject), expected_start);
        QCOMPARE(p->sitting().current_subject, std::optional<QString>(subject));
        QCOMPARE(p->sitting().current_mode, QStringLiteral("practice"));
        QCOMPARE(p->sitting().current_question_index, 0);
        QCOMPARE(p->sitting().current_attempt_number, 1);  // no previous attempt recorded
    }
    // Another subject keeps its own cycle; the first subject's set stays under its key.
    p->load_questions_for_subject(QStringLiteral("Code of Conduct"));
    QCOMPARE(p->sitting().current_subject, std::optional<QString>("Code of Conduct"));
    QVERIFY(p->sitting().questions.count(subject) == 1);
    // 100 % 20 is 0, so a pool of 20 starts from the front every time.
    QCOMPARE(p->cycle_start_indices.at(QStringLiteral("Code of Conduct")), 100 % 20);
}

void TestQuestionSets::practice_through_the_start_button() {
    PortalFixture fx;
    install_bank(fx.portal(), {{QStringLiteral("Leadership"), 120}});
    log_in(fx.portal(), QStringLiteral("Ada"));
    choose(fx.portal()->subject_selection_screen()->general_combobox, QStringLiteral("Leadership"));
    QTest::mouseClick(find_button(fx.portal(), QStringLiteral("Start General Subject")),
                      Qt::LeftButton);
    settle();
    QCOMPARE(fx.portal()->sitting().questions.at(QStringLiteral("Leadership")).size(),
             std::size_t(100));
    // 100 is still inside the pool of 120, so the second set would begin there and wrap.
    QCOMPARE(fx.portal()->cycle_start_indices.at(QStringLiteral("Leadership")), 100);
}

void TestQuestionSets::empty_pool_gives_no_questions() {
    PortalFixture fx;
    install_bank(fx.portal(), {{QStringLiteral("Leadership"), 0}});
    QUELVO_PRO* p = fx.portal();
    // Set to another mode first, so the check for "practice" shows that the load changes the mode
    // even when it finds no questions.
    p->sitting().current_mode = QStringLiteral("simulation");
    p->load_questions_for_subject(QStringLiteral("Leadership"));
    QCOMPARE(fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(fx.boxes().last().kind, QStringLiteral("error"));
    QCOMPARE(fx.boxes().last().title, QStringLiteral("No Questions"));
    QCOMPARE(fx.boxes().last().text,
             QStringLiteral("No questions available for subject: Leadership"));
    QCOMPARE(p->sitting().current_subject, std::optional<QString>("Leadership"));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("practice"));
    QVERIFY(p->sitting().questions.empty());
    // Neither a question list nor a start index is stored for the empty pool, although the subject
    // and the mode are already set.
    QVERIFY(p->cycle_start_indices.empty());
}

void TestQuestionSets::simulation_needs_one_hundred_general_questions() {
    PortalFixture fx;
    // 99 General questions; the 500 of the Profession do not count.
    install_bank(fx.portal(), {{QStringLiteral("Leadership"), 60},
                               {QStringLiteral("Code of Conduct"), 39},
                               {QStringLiteral("ICT Profession"), 500}});
    log_in(fx.portal(), QStringLiteral("Ada"));
    QTest::mouseClick(find_button(fx.portal(), QStringLiteral("Start Simulation Exam")),
                      Qt::LeftButton);
    QCOMPARE(fx.boxes().shown.size(), std::size_t(1));
    QCOMPARE(fx.boxes().last().kind, QStringLiteral("error"));
    QCOMPARE(fx.boxes().last().title, QStringLiteral("Insufficient Questions"));
    QCOMPARE(fx.boxes().last().text,
             QStringLiteral("Not enough questions in the question bank (excluding Profession "
                            "subjects) for simulation exam."));
    QVERIFY(fx.portal()->sitting().questions.empty());
    // Unlike the load of an empty practice pool, this refusal leaves the current subject unset.
    QVERIFY(!fx.portal()->sitting().current_subject);
    QCOMPARE(fx.portal()->sitting().current_mode, QStringLiteral("practice"));
}

void TestQuestionSets::simulation_draws_tagged_copies() {
    PortalFixture fx;
    install_bank(fx.portal(), {{QStringLiteral("Leadership"), 60},
                               {QStringLiteral("Code of Conduct"), 40},
                               {QStringLiteral("ICT Profession"), 500}});
    QUELVO_PRO* p = fx.portal();
    // Exactly 100 General questions: all of them, each once, tagged with its subject.
    p->sitting().current_mode = QStringLiteral("real");
    // Called directly, without a login or the button. 60 + 40 is exactly the minimum, so the draw
    // has to use every General question.
    p->load_simulation_exam();
    QVERIFY(fx.boxes().shown.empty());
    const QString key = QStringLiteral("Simulation Exam");
    QCOMPARE(p->sitting().current_subject, std::optional<QString>(key));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("simulation"));
    QCOMPARE(p->sitting().current_attempt_number, 1);
    const QuestionList& drawn = p->sitting().questions.at(key);
    QCOMPARE(drawn.size(), std::size_t(100));
    QCOMPARE(p->sitting().answers.at(key), std::vector<QString>(100));
    // Question texts differ by subject and number, so 100 distinct texts mean that no question was
    // drawn twice.
    std::set<QString> texts;
    bool in_bank_order = true;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const QuestionItem& q = drawn[i];
        // Must come before the lines that dereference the optional; a failed QVERIFY returns from
        // the test.
        QVERIFY(q.source_subject);
        QVERIFY(q.question.text().startsWith(*q.source_subject + QStringLiteral(" question ")));
        QVERIFY(*q.source_subject != QStringLiteral("ICT Profession"));
        texts.insert(q.question);
        // Stays true only if the draw follows the bank: i = 0 to 59 would be Leadership 1 to 60,
        // and i = 60 to 99 Code of Conduct 1 to 40.
        in_bank_order =
            in_bank_order && q.question == (i < 60 ? question_text("Leadership", int(i) + 1)
                                                   : question_text("Code of Conduct", int(i) - 59));
    }
    QCOMPARE(texts.size(), std::size_t(100));
    QVERIFY(!in_bank_order);  // shuffled
    // The bank's own records are not tagged.
    for (const auto& [subject, list] : p->full_question_bank) {
        for (const QuestionItem& q : list)
            QVERIFY(!q.source_subject);
    }
    // The simulation draw does not move any subject's practice cycle.
    QVERIFY(p->cycle_start_indices.empty());
}

// Goes through the cases in order: nothing loaded, a practice set, the simulation, and the
// simulation with its questions removed. Only the third yields a result.
void TestQuestionSets::analytics_only_for_the_simulation_exam() {
    PortalFixture fx;
    install_bank(fx.portal(),
                 {{QStringLiteral("Leadership"), 120}, {QStringLiteral("ICT Profession"), 40}});
    QUELVO_PRO* p = fx.portal();
    QVERIFY(!p->analyze_simulation_performance());
    p->load_questions_for_subject(QStringLiteral("Leadership"));
    QVERIFY(!p->analyze_simulation_performance());
    p->load_simulation_exam();
    const auto analytics = p->analyze_simulation_performance();
    QVERIFY(analytics.has_value());
    // The portal must return the same as analyze_simulation() for the sitting's own questions and
    // answers.
    QCOMPARE(*analytics, analyze_simulation(p->sitting().questions.at("Simulation Exam"),
                                            p->sitting().answers.at("Simulation Exam")));
    // The Simulation Exam is still the current subject, so the emptied list alone must make the
    // result absent.
    p->sitting().questions["Simulation Exam"].clear();
    QVERIFY(!p->analyze_simulation_performance());
}

QTEST_MAIN(TestQuestionSets)
#include "test_question_sets.moc"
