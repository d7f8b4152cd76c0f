// Scoring of a submitted exam and the mentor comment by score band.
#include "exam_helpers.h"
#include "records/scoring.h"

#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Every question in the list has "A" as its correct letter, so a test sets the outcome through the
// answers alone: "A" scores, and another valid letter is wrong.
QuestionList all_correct_a(int count) {
    QuestionList list(static_cast<std::size_t>(count));
    for (auto& item : list)
        item.correct = QStringLiteral("A");
    return list;
}

}  // namespace

class TestScoring : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs each slot with the one of the same name plus _data: the data slot fills the
    // table, then the test slot runs once for each row. Renaming one of a pair breaks the link.
    void score_percentage_data();
    void score_percentage();
    void counts_only_exact_letters();
    void mentor_comment_bands_data();
    void mentor_comment_bands();
    void mentor_comment_typography();
};

void TestScoring::score_percentage_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("score");
    // The whole part of the exact fraction (not 28, 56, 57 as a rounding-prone double gives).
    QTest::newRow("29 of 100") << 100 << 29 << 29;
    QTest::newRow("57 of 100") << 100 << 57 << 57;
    QTest::newRow("58 of 100") << 100 << 58 << 58;
    QTest::newRow("35 of 70") << 70 << 35 << 50;
    // 200 / 3 is 66.67, and the expected 66 shows that the fraction is dropped, not rounded to 67.
    QTest::newRow("2 of 3") << 3 << 2 << 66;
    QTest::newRow("100 of 100") << 100 << 100 << 100;
    // An empty exam has no questions to divide by; the score must come out as 0.
    QTest::newRow("0 of 0") << 0 << 0 << 0;
}

void TestScoring::score_percentage() {
    QFETCH(int, total);
    QFETCH(int, correct);
    QFETCH(int, score);
    std::vector<QString> answers(static_cast<std::size_t>(total), QStringLiteral("B"));
    // The first answers become "A" and the rest stay "B". A row's correct count must not exceed
    // its total, or the fill would run past the end of the vector.
    std::fill_n(answers.begin(), correct, QStringLiteral("A"));
    const ExamResult result = score_exam(all_correct_a(total), answers);
    QCOMPARE(result.score, double(score));
    QCOMPARE(result.correct, correct);
    // No answer is left blank here, so each one that isn't correct counts as wrong.
    QCOMPARE(result.wrong, total - correct);
}

void TestScoring::counts_only_exact_letters() {
    // 100 questions: 75 correct, 5 wrong, 20 unanswered.
    std::vector<QString> answers(100);
    // The last 20 entries are left as empty strings, which stand for unanswered questions.
    std::fill_n(answers.begin(), 75, QStringLiteral("A"));
    std::fill_n(answers.begin() + 75, 5, QStringLiteral("D"));
    // 80 attempts are 75 correct plus 5 wrong. The score is taken over all 100 questions, giving
    // 75, not over the 80 attempted. The parentheses keep the macro from splitting the braces at
    // their commas.
    QCOMPARE(score_exam(all_correct_a(100), answers), (ExamResult{100, 80, 75, 5, 75}));

    // Lower case, other letters and padded letters are not attempts; a short list counts the
    // missing answers as unanswered; a correct letter is compared trimmed and upper-cased.
    QuestionList list = all_correct_a(6);
    list[0].correct = QStringLiteral(" a ");
    const std::vector<QString> odd = {"A", "a", "E", " B", ""};
    // Only the first answer counts: "A" matches " a " once that is trimmed and upper-cased. The
    // next four are not attempts, so they aren't wrong either, and the sixth question has no
    // entry. 100 / 6 gives 16.
    QCOMPARE(score_exam(list, odd), (ExamResult{6, 1, 1, 0, 16}));
    QCOMPARE(score_exam(list, {}), (ExamResult{6, 0, 0, 0, 0}));
}

void TestScoring::mentor_comment_bands_data() {
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("rank");
    // The rows sit on both sides of several band limits. Fractions belong to the band below: 90.5
    // is still "Trailblazer" and 50.9 still "Believer".
    const std::vector<std::pair<double, const char*>> cases = {{100, "Champion"},
                                                               {91, "Champion"},
                                                               {90.5, "Trailblazer"},
                                                               {90, "Trailblazer"},
                                                               {81, "Trailblazer"},
                                                               {80, "Legend"},
                                                               {76, "Legend"},
                                                               {75, "Pathfinder"},
                                                               {70, "Master"},
                                                               {65, "Achiever"},
                                                               {60, "Striver"},
                                                               {55, "Resilient Warrior"},
                                                               {51, "Resilient Warrior"},
                                                               {50.9, "Believer"},
                                                               {50, "Believer"},
                                                               {0, "Believer"}};
    // The score itself names the row, so scores should stay distinct for a failure to point to one
    // case.
    for (const auto& [score, rank] : cases)
        QTest::addRow("%g", score) << score << QString::fromUtf8(rank);
}

void TestScoring::mentor_comment_bands() {
    QFETCH(double, score);
    QFETCH(QString, rank);
    PortalFixture f;
    const QString comment = f.portal()->get_mentor_comment(score);
    const QString headline = comment.section(QLatin1Char('\n'), 0, 0);
    // The closing quote is part of the match, so the rank must be the last thing on the first
    // line, in curly quotes.
    QVERIFY2(headline.endsWith(QStringLiteral("“") + rank + QStringLiteral("”")),
             qPrintable(headline));
    // One line break means exactly two lines: the headline and the advice.
    QCOMPARE(comment.count(QLatin1Char('\n')), 1);
}

void TestScoring::mentor_comment_typography() {
    PortalFixture f;
    auto* p = f.portal();
    QCOMPARE(p->get_mentor_comment(95),
             QStringLiteral("Congratulations, you are a CBT “Champion”\nOutstanding mastery and "
                            "excellence—keep raising the bar!"));
    // 72 lies between the table's 70 ("Master") and 75 ("Pathfinder"), so this also shows the
    // upper band reaching below 75.
    QCOMPARE(p->get_mentor_comment(72),
             QStringLiteral("Great job! You are a CBT “Pathfinder”\nVery good performance — "
                            "push a bit more to enter Legend territory!"));
    QCOMPARE(p->get_mentor_comment(52),
             QStringLiteral("Don’t stop now! You are a CBT “Resilient Warrior”\nYou’ve shown "
                            "effort. A little more consistency and you’ll soar!"));
    QCOMPARE(p->get_mentor_comment(10),
             QStringLiteral("The journey has started! You are a CBT “Believer”\nYou’ve tried. "
                            "You can do it. Don’t give up — greatness starts here!"));
}

QTEST_MAIN(TestScoring)
#include "test_scoring.moc"
