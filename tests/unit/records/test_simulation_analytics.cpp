/*
 * Checks how answers to a simulation become per-subject tallies and a list of weakest subjects,
 * and how that result is turned into JSON. Questions are built in memory and paired with answers
 * by position. Order matters throughout: the expected values fix the sequence of the subjects as
 * well as their counts.
 */
#include "records/analytics_json.h"
#include "records/simulation_analytics.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

QuestionItem from(std::optional<QString> subject, const QString& correct = "A") {
    QuestionItem q;
    // The text is the same for every question, so the tallies can only come out right if questions
    // are told apart by position.
    q.question = QStringLiteral("Q");
    q.correct = correct;
    q.source_subject = std::move(subject);
    return q;
}

using Tallies = std::vector<std::pair<QString, SubjectTally>>;

TEST(SimulationAnalytics, TalliesInFirstMetOrderWithGeneralFallback) {
    const QuestionList questions = {from("Psychometrics"), from(std::nullopt),
                                    from("Ethics"),        from("Psychometrics"),
                                    from(QString()),       from("Ethics", " b ")};
    // Analytics accept an answer that matches once trimmed and upper-cased; the list may be
    // shorter than the questions.
    const std::vector<QString> answers = {"A", "A", "C", " a", "B"};
    // There are six questions and five answers. The last Ethics question has no answer but still
    // counts in the total, which gives Ethics 0 of 2. The missing and the empty subject share one
    // tally: "A" is right, "B" is wrong, so 1 of 2.
    const SimulationAnalytics result = analyze_simulation(questions, answers);
    EXPECT_EQ(
        result.per_subject,
        (Tallies{{"Psychometrics", {2, 2}}, {"General Subjects", {2, 1}}, {"Ethics", {2, 0}}}));
    EXPECT_EQ(result.weakest_subjects, QStringList{"Ethics"});
}

TEST(SimulationAnalytics, EqualAccuraciesAreAllWeakestInTallyOrder) {
    struct Case {
        const char* name;
        std::vector<QString> answers;
        QStringList weakest;
    };
    // Subjects: X has 3 questions, Y has 6, Z has 1; all letters "A".
    QuestionList questions;
    for (const char* s : {"X", "Y", "Y", "X", "Z", "Y", "Y", "X", "Y", "Y"})
        questions.push_back(from(QString::fromLatin1(s)));
    // X sits at positions 0, 3 and 7, Z at 4, and Y at the other six. In the last case X has 1 of
    // 3, Y 2 of 6 and Z 0 of 1.
    const std::vector<Case> cases = {
        {"nothing answered", {}, {"X", "Y", "Z"}},
        {"everything correct", std::vector<QString>(10, "A"), {"X", "Y", "Z"}},
        // X 1 of 3 and Y 2 of 6 tie exactly; Z 1 of 1.
        {"one third each", {"A", "A", "A", "", "A", "", "", "", "", ""}, {"X", "Y"}},
        {"Z lowest", {"A", "A", "A", "", "", "", "", "", "", ""}, {"Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(analyze_simulation(questions, c.answers).weakest_subjects, c.weakest);
    }
}

TEST(SimulationAnalytics, NoQuestionsGiveNoTallies) {
    EXPECT_EQ(analyze_simulation({}, {"A"}), SimulationAnalytics{});
}

TEST(SimulationAnalytics, JsonFormKeepsOrderAndNames) {
    SimulationAnalytics analytics;
    analytics.per_subject = {{"Psychometrics", {7, 5}}, {"Éthique – Règles", {3, 1}}};
    analytics.weakest_subjects = {"Éthique – Règles"};
    EXPECT_EQ(analytics_to_json(analytics).dump(),
              "{\"per_subject\":{\"Psychometrics\":{\"total\":7,\"correct\":5},"
              "\"\xC3\x89thique \xE2\x80\x93 R\xC3\xA8gles\":{\"total\":3,\"correct\":1}},"
              "\"weakest_subjects\":[\"\xC3\x89thique \xE2\x80\x93 R\xC3\xA8gles\"]}");
    // Empty analytics still give both members, as an empty object and an empty array rather than
    // null.
    EXPECT_EQ(analytics_to_json({}).dump(), "{\"per_subject\":{},\"weakest_subjects\":[]}");
}

}  // namespace
}  // namespace quelvo
