/*
 * Builds the fixed content of the exam screen walkthrough: sample questions as ordinary
 * QuestionItem values, and an ordered table of callouts that find their control by its object
 * name. The questions are built anew at each call, while the callouts are built once and handed
 * out by reference. The two lists share no code, yet their texts must agree: both describe the
 * same keys, colours and submit steps, and the last callout speaks of five questions.
 */
#include "exam/walkthrough.h"

namespace quelvo {

namespace {

// Packs its arguments into one question by position: a to d become the options in that order, and
// `correct` is the letter of the right one. In the flag question "C" means the third option,
// "Press F, or the Flag button". The letter is not checked against the options here, so reordering
// them means changing it too.
QuestionItem sample(const QString& question, const QString& a, const QString& b, const QString& c,
                    const QString& d, const char* correct, const QString& explanation) {
    QuestionItem item;
    item.question = question;
    item.options = {a, b, c, d};
    item.correct = QString::fromLatin1(correct);
    item.explanation = explanation;
    return item;
}

}  // namespace

// Returns a new list at each call, so a caller may shuffle or edit its copy without touching the
// next one. Adding or removing a question also means changing the "five questions" in the last
// callout.
QuestionList walkthrough_questions() {
    return {
        sample(QStringLiteral("Which keys choose an option on this screen?"),
               QStringLiteral("A, B, C and D"), QStringLiteral("1, 2, 3 and 4"),
               QStringLiteral("F1 to F4"), QStringLiteral("Only the mouse"), "A",
               QStringLiteral("A to D choose an option, as a click on it does.")),
        sample(QStringLiteral("How do you mark a question to look at again before you submit?"),
               QStringLiteral("Write its number down"), QStringLiteral("Press S"),
               QStringLiteral("Press F, or the Flag button"), QStringLiteral("Leave it unanswered"),
               "C",
               QStringLiteral("A flagged question shows a corner mark on its numbered button and "
                              "is marked in the review.")),
        sample(QStringLiteral("What does a green numbered button tell you?"),
               QStringLiteral("The question is answered"), QStringLiteral("The answer is correct"),
               QStringLiteral("The question is flagged"),
               QStringLiteral("The question is the current one"), "A",
               QStringLiteral("Green is answered, red is unanswered and blue is the question "
                              "shown. The colours never tell you whether an answer is right.")),
        sample(QStringLiteral("Which keys move to the next and the previous question?"),
               QStringLiteral("Tab and Shift+Tab"), QStringLiteral("N and P"),
               QStringLiteral("Home and End"), QStringLiteral("Enter and Esc"), "B",
               QStringLiteral("N and P move, as do the arrow keys and the Next Page and "
                              "Previous Page buttons.")),
        sample(QStringLiteral("What happens when you press Submit?"),
               QStringLiteral("The exam ends at once"),
               QStringLiteral("You are asked whether to review your answers first"),
               QStringLiteral("The clock stops"), QStringLiteral("Your answers are cleared"), "B",
               QStringLiteral("You can review every answer and go back to any question before "
                              "the final submission.")),
    };
}

// Targets are matched as text, so a control renamed elsewhere must be renamed here as well. One
// entry can speak for a whole group, as option_A does for the four options, and submit_button
// comes twice in a row to explain the review first and the confirmation after it.
const std::vector<WalkthroughStep>& walkthrough_steps() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static const std::vector<WalkthroughStep> steps = {
        {QStringLiteral("timer_label"),
         QStringLiteral("The clock shows the time left. With five minutes left you are warned, "
                        "and when the time is up the exam is submitted for you. Hide Time "
                        "hides the clock until the last five minutes.")},
        {QStringLiteral("question_text_label"),
         QStringLiteral("The question. A− and A+ (or Ctrl+minus and Ctrl+plus) make its text "
                        "smaller or larger.")},
        {QStringLiteral("option_A"),
         QStringLiteral("The four options. Click one, or press A, B, C or D to choose it. You "
                        "can change your choice until you submit.")},
        {QStringLiteral("nav_buttons_frame"),
         QStringLiteral("One numbered button for each question: green answered, red "
                        "unanswered, blue the question shown. Click one to go to it.")},
        {QStringLiteral("flag_button"),
         QStringLiteral("Flag marks the question shown to look at again (key F). Its numbered "
                        "button gets a corner mark.")},
        {QStringLiteral("calculator_button"),
         QStringLiteral("Calculator opens a calculator beside the exam. While it has the focus "
                        "your keys go to it and never answer a question.")},
        {QStringLiteral("next_button"),
         QStringLiteral("Previous Page and Next Page move between questions (keys P and N, or "
                        "the arrow keys).")},
        {QStringLiteral("submit_button"),
         QStringLiteral("Submit (key S) first offers a review of all your answers, with the "
                        "number flagged. From the review you can go back to any question.")},
        {QStringLiteral("submit_button"),
         QStringLiteral("Then you confirm the submission. Try it now on these five questions: "
                        "nothing of this sample exam is recorded.")},
    };
    return steps;
}

}  // namespace quelvo
