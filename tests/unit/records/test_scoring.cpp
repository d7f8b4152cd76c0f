#include "records/scoring.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

QuestionItem question(const QString& correct) {
    QuestionItem q;
    q.question = QStringLiteral("Q");
    q.correct = correct;
    return q;
}

// `total` questions with letter "A"; the first `correct` answered "A", then `wrong` answered
// "B", the rest unanswered.
ExamResult score(int total, int correct, int wrong = 0) {
    QuestionList questions(total, question(QStringLiteral("A")));
    std::vector<QString> answers(total);
    for (int i = 0; i < correct + wrong; ++i)
        answers[i] = i < correct ? QStringLiteral("A") : QStringLiteral("B");
    return score_exam(questions, answers);
}

TEST(Scoring, PercentageIsTheExactWholePart) {
    struct Case {
        int total, correct, expected;
    };
    // 29, 57 and 58 of 100 are where a double quotient followed by a multiplication lands
    // just below the whole number.
    for (const Case c :
         {Case{100, 29, 29}, Case{100, 57, 57}, Case{100, 58, 58}, Case{70, 35, 50}, Case{3, 2, 66},
          Case{0, 0, 0}, Case{100, 100, 100}, Case{7, 1, 14}, Case{70, 69, 98}}) {
        SCOPED_TRACE(testing::Message() << c.correct << " of " << c.total);
        EXPECT_EQ(score(c.total, c.correct).score, c.expected);
    }
    EXPECT_EQ(score_percentage(29, 100), 29);
}

TEST(Scoring, CountsAttemptedCorrectAndWrong) {
    EXPECT_EQ(score(100, 75, 5), (ExamResult{100, 80, 75, 5, 75}));
    EXPECT_EQ(score(100, 0), (ExamResult{100, 0, 0, 0, 0}));
    EXPECT_EQ(score_exam({}, {}), (ExamResult{}));
}

TEST(Scoring, OnlyAnExactCapitalLetterIsAnAnswer) {
    const QuestionList questions = {question("A"),   question("B"), question("C"), question("D"),
                                    question(" c "), question("b"), question("A")};
    // Lower case, padded, other letters and empty texts are not answers; the stored letter is
    // compared trimmed and upper-cased.
    const std::vector<QString> answers = {"a", " B", "E", "", "C", "B"};
    const ExamResult r = score_exam(questions, answers);
    EXPECT_EQ(r, (ExamResult{7, 2, 2, 0, 28}));

    const std::vector<QString> wrong = {"B", "A", "AB"};
    EXPECT_EQ(score_exam(questions, wrong), (ExamResult{7, 2, 0, 2, 0}));
}

TEST(Scoring, ARepeatedQuestionIsScoredAtEachPosition) {
    const QuestionList questions(2, question("C"));
    EXPECT_EQ(score_exam(questions, {"C", "D"}), (ExamResult{2, 2, 1, 1, 50}));
    // Answers beyond the questions are ignored.
    EXPECT_EQ(score_exam(questions, {"C", "C", "C"}), (ExamResult{2, 2, 2, 0, 100}));
}

}  // namespace
}  // namespace quelvo
