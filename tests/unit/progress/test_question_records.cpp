// Per-question records: identities, one transaction per attempt, the tallies of the weakest
// subjects and the rule of the questions to practise again.

#include "bank/bank_loader.h"
#include "progress_test_support.h"
#include "records/question_records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace quelvo {
namespace {

using testing::one_diagnostic;
using testing::ProgressFolder;
using testing::sql_rows;

// Makes a question whose four options derive from its text. The same text and letter therefore
// give the same identity each time, which lets a test write a question in one place and look it up
// later by building it again, while another text gives another question.
QuestionItem question(const QString& text, const QString& correct = QStringLiteral("A")) {
    QuestionItem q;
    q.question = text;
    q.options = {text + QStringLiteral(" one"), text + QStringLiteral(" two"),
                 text + QStringLiteral(" three"), text + QStringLiteral(" four")};
    q.correct = correct;
    return q;
}

// Loads the one subject file `bytes` as Leadership through the app's own loader.
QuestionList load_leadership(const QByteArray& bytes) {
    // The folder is deleted when this function returns, so the bank has to be loaded before then.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Leadership.json")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the buffered bytes to disk; the loader opens the file by its path and could
    // otherwise read an incomplete one.
    file.close();
    // The first callback gives the folders to search, here just the temporary one; the second
    // receives text that this helper ignores.
    BankLoader loader([path = dir.path()] { return QStringList{path}; }, [](const QString&) {});
    const QuestionBank bank = loader.load_full_question_bank();
    const QuestionList* list = find_subject(bank, QStringLiteral("Leadership"));
    // The list is copied out because the bank is local to this function. A subject that was not
    // found becomes an empty list, which the callers' size checks then report.
    return list ? *list : QuestionList{};
}

TEST(QuestionIdentity, SurvivesReorderingAndOtherEditsButNotAChangedQuestion) {
    // The second file: questions in another order, options in another shape and order, blanks
    // around the texts, another answer form, a new question, and an edit of question 3.
    const QuestionList first = load_leadership(R"([
        {"question": "Who sets the goal?", "options": {"A": "The lead", "B": "The clerk", "C": "Nobody", "D": "All"}, "answer": "A"},
        {"question": "What is a plan?", "options": ["A. A map", "B. A wish", "C. A rule", "D. A fee"], "answer": "C"},
        {"question": "When to report?", "options": {"A": "Daily", "B": "Weekly", "C": "Never", "D": "Yearly"}, "answer": "B"}
    ])");
    // The right answer comes as a letter, as the text of an option and as a small letter, under
    // three different keys. All have to load to the same question for the identities below to
    // match.
    const QuestionList second = load_leadership(R"([
        {"question": "  When to report? ", "options": {"A": "Daily", "B": "Weekly", "C": "Never", "D": "Monthly"}, "answer": "B"},
        {"question": "A new question?", "options": {"A": "1", "B": "2", "C": "3", "D": "4"}, "answer": "D"},
        {"question": "What is a plan?", "options": {"D": "A fee", "C": " A rule", "B": "A wish", "A": "A map"}, "correct_answer": "A rule"},
        {"Question": "Who sets the goal?", "options": ["a) The lead", "b) The clerk", "c) Nobody", "d) All"], "correct": "a"}
    ])");
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(question_identity(first[0]), question_identity(second[3]));
    EXPECT_EQ(question_identity(first[1]), question_identity(second[2]));
    EXPECT_NE(question_identity(first[2]), question_identity(second[0]));  // option D changed
    std::vector<QString> ids;
    for (const QuestionList* list : {&first, &second})
        for (const QuestionItem& q : *list)
            ids.push_back(question_identity(q));
    // The two files give 3 + 4 = 7 identities, two of them shared, so 5 are distinct. Sorting
    // comes first because `std::unique` merges equal neighbours only.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()) - ids.begin(), 5);
    EXPECT_EQ(ids.front().size(), 32);

    // Text moved from one field to the next is another question.
    QuestionItem a = question(QStringLiteral("Q"));
    // The copy is taken before either question is edited, so the two differ in nothing but the
    // question text and the first option.
    QuestionItem b = a;
    b.question = b.question.text() + QStringLiteral(" x");
    b.options[0] = QStringLiteral("one");
    a.options[0] = QStringLiteral("x one");
    // Joined with a blank, both would read "Q x one" at the start. The identity has to keep the
    // border between fields, or these two questions would share one history.
    EXPECT_NE(question_identity(a), question_identity(b));
}

TEST(QuestionIdentity, LoadedExplanationsAreNotPartOfTheQuestion) {
    const QuestionList list = load_leadership(R"([
        {"question": "Q1", "options": ["A. a", "B. b", "C. c", "D. d"], "answer": "A", "rationale": "  First.  "},
        {"question": "Q1", "options": ["A. a", "B. b", "C. c", "D. d"], "answer": "A", "explanation": "Second."},
        {"question": "Q2", "options": ["A. a", "B. b", "C. c", "D. d"], "answer": "B", "Explanation": " ", "rationale": "Why Q2."},
        {"question": "Q3", "options": ["A. a", "B. b", "C. c", "D. d"], "answer": "C"}
    ])");
    // The second record differs from the first only in its explanation: a duplicate.
    ASSERT_EQ(list.size(), 3u);
    // Of two duplicates the first one stays, with its own explanation, and the blanks around the
    // text are trimmed.
    EXPECT_EQ(list[0].explanation, QStringLiteral("First."));
    // A blank explanation counts as missing, so the rationale is taken in its place.
    EXPECT_EQ(list[1].explanation, QStringLiteral("Why Q2."));
    EXPECT_TRUE(list[2].explanation.isEmpty());
    QuestionItem plain = list[0];
    plain.explanation.clear();
    // An explanation can be added or rewritten in the bank without cutting a question off from the
    // answers already recorded for it.
    EXPECT_EQ(question_identity(plain), question_identity(list[0]));
}

TEST(QuestionRecords, OneRowPerQuestionKeepingTheSourceSubject) {
    // The third question gets no source subject, so its row has to fall back on the header.
    QuestionList questions = {question(QStringLiteral("Q1"), QStringLiteral("B")),
                              question(QStringLiteral("Q2"), QStringLiteral("C")),
                              question(QStringLiteral("Q3"), QStringLiteral("D"))};
    questions[0].source_subject = QStringLiteral("Leadership");
    questions[1].source_subject = QStringLiteral("ICT Profession");
    const AttemptHeader header{QStringLiteral("Ada"),
                               QStringLiteral("REAL EXAM"),
                               QStringLiteral("real"),
                               QStringLiteral("REAL EXAM"),
                               QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9)),
                               4};
    // The third answer is missing, the second is not a letter.
    const auto rows = records_of_attempt(header, questions, {QStringLiteral(" b "), "X"});
    // The number of rows follows the questions, not the answers: two answers for three questions
    // still give three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].subject, QStringLiteral("Leadership"));
    EXPECT_EQ(rows[1].subject, QStringLiteral("ICT Profession"));
    EXPECT_EQ(rows[2].subject, QStringLiteral("REAL EXAM"));  // no source: the header's
    // The answer " b " is trimmed and put in upper case before it is kept.
    EXPECT_EQ(rows[0].answer, QStringLiteral("B"));
    // An answer that is not one of the letters is recorded like a missing one, as an empty text.
    EXPECT_EQ(rows[1].answer, QString());
    EXPECT_EQ(rows[2].answer, QString());
    EXPECT_EQ(rows[2].correct, QStringLiteral("D"));
    EXPECT_EQ(rows[1].question_id, question_identity(questions[1]));
    for (const auto& row : rows) {
        EXPECT_EQ(row.attempt_number, 4);
        EXPECT_EQ(row.mode, QStringLiteral("real"));
    }
}

TEST(QuestionRecords, AnAttemptIsWrittenInOneTransaction) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    QuestionList questions;
    for (int i = 0; i < 100; ++i)
        questions.push_back(question(QStringLiteral("Q%1").arg(i)));
    const AttemptHeader header{QStringLiteral("Ada"),      QStringLiteral("Leadership"),
                               QStringLiteral("practice"), QStringLiteral("Leadership"),
                               folder.clock_now,           1};
    // One answer for 100 questions: the other 99 are written as unanswered, which the last query
    // confirms by finding a single 'A'.
    ASSERT_TRUE(write_question_records(*db, records_of_attempt(header, questions, {"A"})));
    // The connection is closed first, so the rows are read back from the file and not through the
    // object that wrote them.
    db.reset();
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT count(*) FROM question_record")),
              QStringList{QStringLiteral("100")});
    // DISTINCT folds the 100 rows into one line only if they all share the same time, subject and
    // attempt number.
    EXPECT_EQ(sql_rows(folder.db_path(),
                       QStringLiteral("SELECT DISTINCT taken_at || ' ' || subject || ' ' || "
                                      "attempt_number FROM question_record")),
              QStringList{QStringLiteral("2026-03-07T14:05:09 Leadership 1")});
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT count(*) FROM question_record "
                                                        "WHERE answer = 'A'")),
              QStringList{QStringLiteral("1")});
}

TEST(QuestionRecords, ADatabaseHeldByAnotherProgramGetsNoRowAtAll) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    const AttemptHeader header{QStringLiteral("Ada"),      QStringLiteral("Leadership"),
                               QStringLiteral("practice"), QStringLiteral("Leadership"),
                               folder.clock_now,           1};
    QuestionList questions = {question(QStringLiteral("Q1")), question(QStringLiteral("Q2"))};
    QProcess locker;
    // The other program is told to hold the database 3000 ms longer than the busy timeout, so the
    // write below stops waiting while the lock is still there. With a shorter hold, the write
    // could succeed after a wait.
    locker.start(QStringLiteral(QUELVO_DB_LOCKER),
                 {folder.db_path(), QString::number(ProgressDb::BUSY_TIMEOUT_MS + 3000)});
    ASSERT_TRUE(locker.waitForStarted());
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    // The program prints this line once it has the lock. Writing before it arrives would be a race
    // that the write might win.
    ASSERT_EQ(locker.readLine().trimmed(), QByteArray("locked"));
    QString why;
    EXPECT_FALSE(write_question_records(*db, records_of_attempt(header, questions, {}), &why));
    EXPECT_FALSE(why.isEmpty());
    // The count is read after the other program has ended, so its lock cannot disturb the query.
    ASSERT_TRUE(locker.waitForFinished(20000));
    db.reset();
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT count(*) FROM question_record")),
              QStringList{QStringLiteral("0")});
}

// Writes one attempt of `student` with one question per entry of `answers` (question i is
// "Q<i>", correct "A"), at the given minute.
void sit(ProgressDb& db, const QString& student, const QString& mode, const QString& subject,
         const std::vector<QString>& answers, int minute, const QString& prefix = "Q") {
    QuestionList questions;
    // Questions are numbered from 0 in each call, so two calls with the same prefix answer the
    // same questions. Another prefix keeps the sittings apart.
    for (std::size_t i = 0; i < answers.size(); ++i)
        questions.push_back(question(prefix + QString::number(i)));
    const AttemptHeader header{
        student, subject, mode, subject, QDateTime(QDate(2026, 3, 7), QTime(10, minute)), 1};
    // A failed ASSERT leaves this helper only; the calling test runs on with the failure recorded.
    ASSERT_TRUE(write_question_records(db, records_of_attempt(header, questions, answers)));
}

TEST(QuestionRecords, TalliesCountOnlySimulationAndRealExamAttempts) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    // Ada's Leadership tally adds two sittings: three answers with two right here, and one right
    // in the real exam, which makes 4 answered and 3 correct. Were practice counted too, it would
    // be 7 and 6.
    sit(*db, "Ada", "simulation", "Leadership", {"A", "B", "", "A"}, 1);
    sit(*db, "Ada", "real", "Leadership", {"A"}, 2, "R");
    sit(*db, "Ada", "practice", "Leadership", {"A", "A", "A"}, 3, "P");
    sit(*db, "Ada", "real", "Ethics", {"C"}, 4);
    sit(*db, "Obi", "simulation", "Leadership", {"A"}, 5);
    const auto tallies = exam_subject_tallies(*db, "Ada");
    ASSERT_TRUE(tallies);
    ASSERT_EQ(tallies->size(), 2u);
    // Ethics comes first although it was sat after Leadership, so the order is not that of the
    // sittings.
    EXPECT_EQ((*tallies)[0].subject, QStringLiteral("Ethics"));
    EXPECT_EQ((*tallies)[0].answered, 1);
    EXPECT_EQ((*tallies)[0].correct, 0);
    EXPECT_EQ((*tallies)[1].subject, QStringLiteral("Leadership"));
    EXPECT_EQ((*tallies)[1].answered, 4);  // the unanswered one does not count
    EXPECT_EQ((*tallies)[1].correct, 3);
}

TEST(QuestionsToPractise, TheRuleOverEveryAttemptAtAQuestion) {
    // Each case: the answers to one question in attempt order ("A" is right).
    struct Case {
        const char* name;
        std::vector<QString> history;
        bool practise;
    };
    // A question that was missed leaves the set after two right answers in a row since its latest
    // miss. "Wrong, right, wrong, right" has two right answers in all but one since the last miss,
    // so it stays. A question never missed is not in the set at all.
    const Case cases[] = {
        {"wrong once", {"B"}, true},
        {"unanswered once", {""}, true},
        {"right once", {"A"}, false},
        {"right every time", {"A", "A", "A"}, false},
        {"wrong, then right once", {"B", "A"}, true},
        {"wrong, then right twice", {"B", "A", "A"}, false},
        {"unanswered, then right twice", {"", "A", "A"}, false},
        {"right twice, then wrong", {"A", "A", "B"}, true},
        {"right twice, then unanswered", {"A", "A", ""}, true},
        {"wrong, right, wrong, right", {"B", "A", "C", "A"}, true},
        {"wrong, right, unanswered, right, right", {"B", "A", "", "A", "A"}, false},
    };
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    const int n = static_cast<int>(std::size(cases));
    // Attempt k answers question i with case i's k-th answer, when the case has one.
    for (int k = 0; k < 5; ++k) {
        QuestionList questions;
        std::vector<QString> answers;
        for (int i = 0; i < n; ++i) {
            // A case whose history has ended is left out of the attempt; an empty answer in its
            // place would count as a miss. Question and answer are added together, so their
            // positions keep matching.
            if (k >= static_cast<int>(cases[i].history.size()))
                continue;
            questions.push_back(question(QStringLiteral("Q%1").arg(i)));
            answers.push_back(cases[i].history[static_cast<std::size_t>(k)]);
        }
        // Each attempt is a day later and has the next number, so time and attempt number give the
        // same order. Five rounds are enough because the longest history has five answers.
        const AttemptHeader header{"Ada",
                                   "Leadership",
                                   "practice",
                                   "Leadership",
                                   QDateTime(QDate(2026, 3, 7 + k), QTime(9, 0)),
                                   k + 1};
        ASSERT_TRUE(write_question_records(*db, records_of_attempt(header, questions, answers)));
    }
    // Another student's right answers change nothing for Ada.
    sit(*db, "Obi", "practice", "Leadership", {"A", "A", "A", "A", "A", "A"}, 59);
    const auto ids = questions_to_practise(*db, "Ada");
    ASSERT_TRUE(ids);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(ids->contains(question_identity(question(QStringLiteral("Q%1").arg(i)))),
                  cases[i].practise)
            << cases[i].name;
    const auto none = questions_to_practise(*db, "Nobody");
    // A student without records gets an empty set, not an empty optional.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

TEST(MistakeSet, TheSubjectsQuestionsToPractiseOnceEachAtMostTheLimit) {
    QuestionList subject;
    QSet<QString> ids;
    for (int i = 0; i < 150; ++i) {
        subject.push_back(question(QStringLiteral("Q%1").arg(i)));
        // Every tenth question, from Q0 to Q140, is left out: 150 - 15 = 135 to practise.
        if (i % 10 != 0)
            ids.insert(question_identity(subject.back()));
    }
    subject.push_back(subject[1]);  // a duplicate in the bank counts once
    // A fixed seed makes the drawn order the same in each run, so the order check below cannot
    // fail by chance.
    std::mt19937_64 rng(7);
    const QuestionList set = mistake_set(subject, ids, QStringLiteral("Leadership"), rng);
    EXPECT_EQ(set.size(), 100u);
    QSet<QString> seen;
    bool in_bank_order = true;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const QString id = question_identity(set[i]);
        EXPECT_TRUE(ids.contains(id));
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
        EXPECT_EQ(set[i].source_subject, std::optional<QString>(QStringLiteral("Leadership")));
        // In bank order, entry i of the questions to practise sits at index i + 1 + i / 9, since
        // one in ten is skipped: entry 8 is Q9 and entry 9 is Q11. The formula depends on the
        // multiples of ten left out above.
        in_bank_order = in_bank_order && set[i].question == subject[i + 1 + i / 9].question;
    }
    // One entry out of its place is enough; a set that was just the first 100 in bank order would
    // fail here.
    EXPECT_FALSE(in_bank_order);
    // The count is not cut at the limit of 100, and the duplicate of Q1 does not raise it to 136.
    EXPECT_EQ(count_to_practise(subject, ids), 135);
    EXPECT_TRUE(mistake_set(subject, {}, QStringLiteral("Leadership"), rng).empty());
}

}  // namespace
}  // namespace quelvo
