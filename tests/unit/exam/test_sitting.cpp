// The sitting: how it begins, what it records and which signals follow.

#include "exam/sitting.h"

#include <gtest/gtest.h>

using namespace quelvo;

namespace {

// Only the text is set; options and correct answers stay at their defaults, since these tests look
// at no more than position and text.
QuestionList questions(int n) {
    QuestionList list(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        list[static_cast<std::size_t>(i)].question = QStringLiteral("Q%1").arg(i);
    return list;
}

// Every signal of a sitting, in order, as text.
struct Signals {
    // The slots capture `this` and are connected without a receiver object, so they last as long
    // as the sitting. A Signals must therefore not be copied or moved, and the sitting must send
    // nothing once it is gone. Declare it after the sitting, as the tests do.
    explicit Signals(Sitting& sitting) {
        QObject::connect(&sitting, &Sitting::answer_recorded, [this](int i, const QString& l) {
            seen << QStringLiteral("answer %1 %2").arg(i).arg(l);
        });
        QObject::connect(&sitting, &Sitting::answer_stored,
                         [this](int i) { seen << QStringLiteral("stored %1").arg(i); });
        QObject::connect(&sitting, &Sitting::moved,
                         [this](int i) { seen << QStringLiteral("moved %1").arg(i); });
        QObject::connect(&sitting, &Sitting::flags_changed,
                         [this] { seen << QStringLiteral("flags"); });
    }
    QStringList seen;
};

}  // namespace

TEST(Sitting, BeginReplacesOnlyItsOwnExam) {
    Sitting sitting;
    SittingStart first{QStringLiteral("Leadership"), MODE_PRACTICE, questions(3)};
    first.answers = {QStringLiteral("A")};
    first.flagged = {2};
    sitting.begin(std::move(first));
    // One answer was given for three questions; the list is filled up with empty answers, which do
    // not count as attempted.
    EXPECT_EQ(sitting.exam_answers(), (std::vector<QString>{QStringLiteral("A"), "", ""}));
    EXPECT_EQ(sitting.flag_list(), std::vector<int>{2});
    EXPECT_EQ(sitting.attempted(), 1);

    SittingStart real{REAL_EXAM, MODE_REAL, questions(2)};
    real.attempt_number = 4;
    real.question_index = 1;
    real.real_exam_general_subjects = {QStringLiteral("Ethics")};
    real.real_exam_profession_subject = QStringLiteral("ICT Profession");
    sitting.begin(std::move(real));
    EXPECT_EQ(sitting.current_subject, REAL_EXAM);
    EXPECT_EQ(sitting.current_mode, MODE_REAL);
    EXPECT_EQ(sitting.current_attempt_number, 4);
    EXPECT_EQ(sitting.current_question_index, 1);
    EXPECT_EQ(sitting.current_question()->question, QStringLiteral("Q1"));
    EXPECT_EQ(sitting.real_exam_profession_subject, QStringLiteral("ICT Profession"));
    // The count covers the current exam only, so the flag still kept for Leadership does not show
    // here.
    EXPECT_EQ(sitting.flagged_count(), 0);
    // The earlier exam of the run stays as it was.
    EXPECT_EQ(sitting.answers.at(QStringLiteral("Leadership"))[0], QStringLiteral("A"));
    EXPECT_EQ(sitting.flagged.at(QStringLiteral("Leadership")), std::set<int>{2});

    // The same exam again: a fresh start, its old answers and flags gone.
    sitting.begin({QStringLiteral("Leadership"), MODE_PRACTICE, questions(2)});
    // The new list follows the new question count, 2 instead of 3.
    EXPECT_EQ(sitting.exam_answers(), std::vector<QString>(2));
    EXPECT_EQ(sitting.flagged_count(), 0);
    // Neither the attempt number 4 nor the index 1 of the real exam carries over; what the start
    // leaves unset falls back to 0.
    EXPECT_EQ(sitting.current_attempt_number, 0);
    EXPECT_EQ(sitting.current_question_index, 0);
}

TEST(Sitting, AnswersAreRecordedOnceAndOnlyForItsQuestions) {
    Sitting sitting;
    // Connected before begin(), so the expected list further down also shows that beginning an
    // exam sends none of these four signals.
    Signals heard(sitting);
    EXPECT_FALSE(sitting.record_answer(0, QStringLiteral("A")));  // no exam yet
    sitting.begin({QStringLiteral("Leadership"), MODE_PRACTICE, questions(3)});
    // A list left shorter than the questions grows to hold an answer.
    sitting.answers[QStringLiteral("Leadership")].clear();

    // The result tells whether the index was valid, not whether the answer changed. With three
    // questions, -1 and 3 are the nearest indexes outside the range. An empty letter is valid and
    // takes the answer back.
    const struct {
        int index;
        const char* letter;
        bool stored;
    } cases[] = {{2, "B", true},   {2, "B", true},  {2, "C", true},
                 {-1, "A", false}, {3, "A", false}, {2, "", true}};
    for (const auto& c : cases)
        EXPECT_EQ(sitting.record_answer(c.index, QString::fromLatin1(c.letter)), c.stored)
            << c.index << c.letter;
    // answer_recorded follows only a changed letter, while answer_stored follows each accepted
    // call. The second "B" therefore adds just "stored 2", and the two rejected indexes add
    // nothing. When both are sent, answer_recorded comes first.
    EXPECT_EQ(heard.seen, (QStringList{"answer 2 B", "stored 2", "stored 2", "answer 2 C",
                                       "stored 2", "answer 2 ", "stored 2"}));
    EXPECT_EQ(sitting.exam_answers(), std::vector<QString>(3));
    EXPECT_EQ(sitting.attempted(), 0);
}

TEST(Sitting, MovesAndFlagsAreAnnounced) {
    Sitting sitting;
    sitting.begin({QStringLiteral("Leadership"), MODE_PRACTICE, questions(4)});
    Signals heard(sitting);
    sitting.move_to(1);
    sitting.move_to(1);  // shown again: announced again
    sitting.toggle_flag(3);
    sitting.toggle_flag(0);
    sitting.toggle_flag(4);  // no such question
    // Five calls give four entries, because the flag on question 4 is refused without a signal.
    EXPECT_EQ(heard.seen, (QStringList{"moved 1", "moved 1", "flags", "flags"}));
    // Flags are listed in ascending order, not in the order they were set.
    EXPECT_EQ(sitting.flag_list(), (std::vector<int>{0, 3}));
    sitting.toggle_flag(3);
    EXPECT_EQ(sitting.flag_list(), std::vector<int>{0});
    EXPECT_TRUE(sitting.is_flagged(0));
    EXPECT_FALSE(sitting.is_flagged(3));
}

TEST(Sitting, ClearingAndForgettingTheExam) {
    Sitting sitting;
    SittingStart start{QStringLiteral("Sample"), MODE_PRACTICE, questions(2)};
    start.answers = {QStringLiteral("A"), QStringLiteral("D")};
    start.flagged = {1};
    start.question_index = 1;
    sitting.begin(std::move(start));

    // Clearing empties the answers and flags and goes back to the first question, but the exam and
    // its questions stay.
    sitting.clear_answers();
    EXPECT_EQ(sitting.exam_answers(), std::vector<QString>(2));
    EXPECT_EQ(sitting.flagged_count(), 0);
    EXPECT_EQ(sitting.current_question_index, 0);
    EXPECT_EQ(sitting.question_count(), 2);

    // Forgetting drops the exam itself. The accessors still work afterwards and give empty values,
    // but current_question() gives null, so callers must check it.
    sitting.forget();
    EXPECT_FALSE(sitting.current_subject);
    EXPECT_TRUE(sitting.questions.empty());
    EXPECT_TRUE(sitting.answers.empty());
    EXPECT_TRUE(sitting.exam_questions().empty());
    EXPECT_EQ(sitting.current_question(), nullptr);
    EXPECT_EQ(sitting.answer_at(0), QString());
    EXPECT_FALSE(sitting.is_flagged(1));
}
