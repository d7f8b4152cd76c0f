// The score details rows and the figures that "Back to Results" passes on.

#include "exam/score_details_rows.h"

#include <gtest/gtest.h>

using namespace quelvo;

TEST(ScoreDetailsRows, FiguresForBackToResults) {
    const QuestionList questions(3, QuestionItem{"q", {"a", "b", "c", "d"}, "B", std::nullopt, {}});
    // A whitespace answer counts as attempted but not correct; answers past the question list
    // count as attempted only.
    const ExamResult f = score_figures(questions, {"b", " ", "", "B"});
    EXPECT_EQ(f.total, 3);
    EXPECT_EQ(f.attempted, 3);
    EXPECT_EQ(f.correct, 1);
    EXPECT_EQ(f.wrong, 2);
    EXPECT_DOUBLE_EQ(f.score, 1.0 / 3.0 * 100.0);
    EXPECT_EQ(score_figures({}, {}).score, 0.0);
}

TEST(ScoreDetailsRows, CellsAndStatuses) {
    QuestionList questions(4, QuestionItem{"", {"a", "b", "c", "d"}, "A", std::nullopt, {}});
    questions[0].question = QStringLiteral("First?");
    questions[1].correct = QStringLiteral("B");
    questions[3].correct = QStringLiteral("D");
    questions[3].options[3].clear();
    // Question 4 has no answer at all: the list is one short.
    const auto rows = detail_rows(questions, {"", " a ", "C"});
    ASSERT_EQ(rows.size(), std::size_t(4));
    EXPECT_EQ(rows[0].question, QStringLiteral("1. First?"));
    EXPECT_EQ(rows[0].your_answer, QStringLiteral("—"));
    EXPECT_EQ(rows[0].status, AnswerStatus::Unanswered);
    EXPECT_EQ(rows[1].question, QStringLiteral("2. —"));
    EXPECT_EQ(rows[1].your_answer, QStringLiteral("A"));
    EXPECT_EQ(rows[1].correct_answer_text, QStringLiteral("b"));
    EXPECT_EQ(rows[1].status, AnswerStatus::Wrong);
    EXPECT_EQ(rows[2].status, AnswerStatus::Wrong);
    EXPECT_EQ(rows[3].correct_answer, QStringLiteral("D"));
    EXPECT_EQ(rows[3].correct_answer_text, QStringLiteral("—"));
    EXPECT_EQ(rows[3].status, AnswerStatus::Unanswered);
    EXPECT_EQ(letter_cell(" c "), QStringLiteral("C"));
    EXPECT_EQ(letter_cell("E"), QStringLiteral("—"));
    EXPECT_EQ(status_text(AnswerStatus::Correct), QStringLiteral("Correct"));
    EXPECT_EQ(status_text(AnswerStatus::Wrong), QStringLiteral("Wrong"));
    EXPECT_EQ(status_text(AnswerStatus::Unanswered), QStringLiteral("Unanswered"));
}
