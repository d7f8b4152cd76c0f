/*
 * Tests that a sitting in progress survives in the database exactly, that a damaged row is
 * discarded without harming others, and that a sitting being submitted is recognised in the
 * statistics once recorded. The first part follows one sitting through its life: a full write,
 * progress updates, the submitting mark and removal, with the exam token deciding at each later
 * step whether the caller still owns the row. The second part spoils single columns with raw SQL
 * and reads through the journal. The last part needs no database: it compares a JournalEntry with
 * a student's statistics given as JSON.
 */
#include "progress_test_support.h"

#include "records/exam_journal.h"
#include "records/journal_recovery.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace quelvo::testing {
namespace {

// Fields are compared one by one so that a failure names the one that differs. A field added to
// JournalEntry has to be added here too, or its loss goes unnoticed; recorded_attempts is checked
// in the test itself after the submitting mark.
void expect_same(const JournalEntry& a, const JournalEntry& b) {
    EXPECT_EQ(a.student, b.student);
    EXPECT_EQ(a.exam_token, b.exam_token);
    EXPECT_EQ(a.exam_key, b.exam_key);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.questions, b.questions);
    EXPECT_EQ(a.answers, b.answers);
    EXPECT_EQ(a.current_index, b.current_index);
    EXPECT_EQ(a.attempt_number, b.attempt_number);
    EXPECT_EQ(a.time_left, b.time_left);
    EXPECT_EQ(a.real_exam_general_subjects, b.real_exam_general_subjects);
    EXPECT_EQ(a.real_exam_profession_subject, b.real_exam_profession_subject);
    EXPECT_EQ(a.submitting, b.submitting);
    EXPECT_EQ(a.written_at, b.written_at);
}

TEST(ExamJournal, ASittingReadsBackAsItWasWritten) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    // The journal reports into the same list as the database, so the check for no lines at the end
    // covers both.
    ExamJournal journal(*db, [&](const QString& l) { folder.lines << l; });
    const JournalEntry entry = sample_entry();
    ASSERT_TRUE(journal.write(entry, ProgressDb::Durability::Full));
    auto back = journal.read(entry.student);
    ASSERT_TRUE(back);
    expect_same(*back, entry);
    // sample_entry fills only the second of its five answers.
    EXPECT_EQ(back->answered(), 1);
    // The stored name has two spaces between its words; this one has a single space and must not
    // match.
    EXPECT_FALSE(journal.read(QStringLiteral("Ada Okafor")));  // names are kept as typed

    // The progress part carries what changes during a sitting and is matched to the row by student
    // and token. It is edited and reused for both writes below.
    JournalProgress progress = entry.progress();
    progress.answers[4] = QStringLiteral("D");
    progress.current_index = 4;
    progress.time_left = 1200;
    ASSERT_TRUE(journal.write_progress(progress, ProgressDb::Durability::Normal));
    progress.exam_token += 1;  // another sitting's late write does not land on this one
    progress.answers[0] = QStringLiteral("A");
    // The student still matches, so it is the token alone that turns this write away. The "A" in
    // slot 0 is the trace it would leave, and the read below finds that slot empty.
    EXPECT_FALSE(journal.write_progress(progress, ProgressDb::Durability::Full));
    back = journal.read(entry.student);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->answers[4], QStringLiteral("D"));
    EXPECT_EQ(back->answers[0], QString());
    EXPECT_EQ(back->current_index, 4);
    EXPECT_EQ(back->time_left, 1200);
    // Updating progress leaves the stored questions as the first write put them.
    EXPECT_EQ(back->questions, entry.questions);

    // The 3 comes back as recorded_attempts, and the time given replaces written_at.
    ASSERT_TRUE(journal.mark_submitting(entry.student, entry.exam_token, 3,
                                        QDateTime(QDate(2026, 3, 7), QTime(15, 0, 0))));
    back = journal.read(entry.student);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->submitting);
    EXPECT_EQ(back->recorded_attempts, 3);
    EXPECT_EQ(back->written_at, QDateTime(QDate(2026, 3, 7), QTime(15, 0, 0)));
    // Once marked, progress is not written over the sitting any more.
    EXPECT_FALSE(journal.write_progress(entry.progress(), ProgressDb::Durability::Full));

    // True does not mean that a row was deleted: with a foreign token the call succeeds and the
    // sitting stays, as the next line shows.
    EXPECT_TRUE(journal.remove(entry.student, entry.exam_token + 1));
    EXPECT_TRUE(journal.read(entry.student));
    EXPECT_TRUE(journal.remove(entry.student, entry.exam_token));
    EXPECT_FALSE(journal.read(entry.student));
    // Refused writes and a removal that matches nothing are ordinary outcomes, so none of them may
    // print a line.
    EXPECT_TRUE(folder.lines.isEmpty()) << folder.lines.join('\n').toStdString();
}

// One way to spoil a stored row. The name becomes part of the test's name, so it has to be unique
// and made of letters and digits.
struct Damage {
    const char* name;
    const char* assignment;  // SQL for the SET part of an UPDATE of the row
};

class DamagedRow : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedRow, IsDroppedWithOneWarning) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    ExamJournal journal(*db, [&](const QString& l) { folder.lines << l; });
    ASSERT_TRUE(journal.write(sample_entry(), ProgressDb::Durability::Full));
    // This second sitting has the same token and contents and differs only in the student, so it
    // shows that dropping a row goes by student and not by token alone.
    JournalEntry other = sample_entry();
    other.student = QStringLiteral("Someone Else");
    ASSERT_TRUE(journal.write(other, ProgressDb::Durability::Full));
    QSqlQuery query(db->database());
    // The row is changed behind the journal's back, since the damaged values could not all be
    // expressed as a JournalEntry.
    ASSERT_TRUE(
        query.exec(QStringLiteral("UPDATE exam_journal SET %1 WHERE student = 'Ada  Okafor'")
                       .arg(QLatin1String(GetParam().assignment))))
        << query.lastError().text().toStdString();

    // The damaged sitting reads as absent, and the one warning names the student so that the loss
    // can be traced.
    EXPECT_FALSE(journal.read(QStringLiteral("Ada  Okafor")));
    EXPECT_TRUE(one_diagnostic(folder.lines, QStringLiteral("[WARN]")))
        << folder.lines.join('\n').toStdString();
    EXPECT_TRUE(folder.lines.value(0).contains(QLatin1String("Ada  Okafor")));
    // Emptying the list makes the second read count on its own. A row that was only skipped would
    // warn again; a deleted one stays silent.
    folder.lines.clear();
    EXPECT_FALSE(journal.read(QStringLiteral("Ada  Okafor")));  // the row is gone
    EXPECT_TRUE(folder.lines.isEmpty());
    EXPECT_TRUE(journal.read(QStringLiteral("Someone Else")));  // the others stay
}

// Each case starts from the five-question sample at index 2 and should break one rule only. That
// is why cases that shorten the questions also set matching answers and index 0: otherwise the
// wrong number of answers would hide the rule being tested. Limits are hit at the edge where
// possible: with five questions, index 5 is the first one past the end, and 604800 is the number
// of seconds in seven days.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedRow,
    ::testing::Values(
        Damage{"QuestionsNotJson", "questions = '[{\"question\": '"},
        Damage{"QuestionsNotAList", "questions = '{\"question\": \"x\"}'"},
        Damage{"NoQuestions", "questions = '[]', answers = '[]', current_index = 0"},
        Damage{"QuestionWithoutOptionD",
               "questions = '[{\"question\":\"q\",\"options\":{\"A\":\"a\",\"B\":\"b\","
               "\"C\":\"c\"},\"correct\":\"A\"}]', answers = '[\"\"]', current_index = 0"},
        Damage{"CorrectLetterE",
               "questions = '[{\"question\":\"q\",\"options\":{\"A\":\"a\",\"B\":\"b\","
               "\"C\":\"c\",\"D\":\"d\"},\"correct\":\"E\"}]', answers = '[\"\"]', "
               "current_index = 0"},
        Damage{"BlankQuestionText",
               "questions = '[{\"question\":\"  \",\"options\":{\"A\":\"a\",\"B\":\"b\","
               "\"C\":\"c\",\"D\":\"d\"},\"correct\":\"A\"}]', answers = '[\"\"]', "
               "current_index = 0"},
        Damage{"FewerAnswersThanQuestions", "answers = '[\"A\"]'"},
        Damage{"AnswerNotALetter", "answers = '[\"A\",\"x\",\"\",\"\",\"\"]'"},
        Damage{"AnswerNotText", "answers = '[1,2,3,4,5]'"},
        Damage{"IndexPastTheEnd", "current_index = 5"},
        Damage{"NegativeIndex", "current_index = -1"},
        Damage{"IndexAsText", "current_index = 'two'"}, Damage{"AttemptZero", "attempt_number = 0"},
        Damage{"NegativeTime", "time_left = -5"}, Damage{"TimeOfAWeek", "time_left = 604800"},
        Damage{"UnknownMode", "mode = 'holiday'"}, Damage{"NoExamName", "exam_key = ' '"},
        Damage{"SubjectsNotReadable", "real_exam_subjects = '[1]'"},
        Damage{"HugeQuestions", "questions = zeroblob(70000000)"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// The statistics side of record-once: whether a sitting marked as being recorded is in them.
struct RecordedCase {
    const char* name;
    const char* node;  // the student's statistics node
    bool recorded;
};

class SittingRecorded : public ::testing::TestWithParam<RecordedCase> {};

// Without the submitting mark there is no expected count, so "attempts" is deliberately not a
// number and must not matter. What decides is the history record: its figures have to agree, and
// its time must not be before the sitting's last write.
TEST(SittingRecordedUnmarked, NeedsNoCountButTheSameFiguresAfterTheLastWrite) {
    JournalEntry entry = sample_entry(4);
    entry.mode = QStringLiteral("practice");
    entry.exam_key = QStringLiteral("Leadership");
    entry.answers = {QStringLiteral("A"), QStringLiteral("C"), QString(), QString()};
    entry.written_at = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
    const auto later = nlohmann::ordered_json::parse(
        R"({"Leadership":{"attempts":"x","history":[{"timestamp":"2026-03-07T14:06:00",)"
        R"("score":25.0,"total":4,"attempted":2,"correct":1,"wrong":1,"mode":"practice"}]}})");
    // The record of 14:06:00 follows the last write at 14:05:09. Answers A and C against the
    // letters A and B make one right and one wrong, which is 1 of 4, or 25 percent.
    EXPECT_TRUE(sitting_recorded(later, entry));
    // Moving the last write to 14:07:00 puts the record before it, so the same figures must now
    // belong to an earlier attempt.
    entry.written_at = QDateTime(QDate(2026, 3, 7), QTime(14, 7, 0));
    EXPECT_FALSE(sitting_recorded(later, entry));
}

TEST_P(SittingRecorded, FollowsCountTimeAndFigures) {
    JournalEntry entry = sample_entry(4);  // 4 questions, one answered "C"
    entry.mode = QStringLiteral("practice");
    entry.exam_key = QStringLiteral("Leadership");
    entry.answers = {QStringLiteral("A"), QStringLiteral("C"), QString(), QString()};
    // Correct letters: A, B, C, D -> attempted 2, correct 1, wrong 1.
    entry.submitting = true;
    // The statistics must have reached this number of attempts: a node with 2 can match, and one
    // with 1 cannot.
    entry.recorded_attempts = 2;
    // Cases sit around this second: a record at 14:05:09 counts as this sitting, while one at
    // 14:05:08 is earlier and does not.
    entry.written_at = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
    const auto node = nlohmann::ordered_json::parse(GetParam().node);
    EXPECT_EQ(sitting_recorded(node, entry), GetParam().recorded);
}

// The stamp and mode must be string literals because they are pasted between others, while the
// three numbers are turned into text by the preprocessor. Score and total stay at 25.0 and 4, so a
// case with other figures differs only in its correct and wrong counts.
#define RECORD(stamp, att, cor, wr, mode)                                         \
    "{\"timestamp\":\"" stamp "\",\"score\":25.0,\"total\":4,\"attempted\":" #att \
    ",\"correct\":" #cor ",\"wrong\":" #wr ",\"mode\":\"" mode "\"}"
// Several records are passed as one argument, with a quoted "," between them. The outer mode is
// always practice, so the case with another mode differs only inside its history record.
#define NODE(attempts, records)                 \
    "{\"Leadership\":{\"attempts\":" #attempts  \
    ",\"best_score\":25.0,\"last_score\":25.0," \
    "\"history\":[" records "],\"mode\":\"practice\"}}"

// The first case puts an older record with equal figures before the matching one, so the older one
// must not spoil the result. In the damaged cases a list or an object stands where the other is
// expected, and the answer has to be a plain false, not an exception.
INSTANTIATE_TEST_SUITE_P(
    Cases, SittingRecorded,
    ::testing::Values(
        RecordedCase{
            "RecordedInTheSameSecond",
            NODE(2, RECORD("2026-03-07T14:00:00", 2, 1, 1,
                           "practice") "," RECORD("2026-03-07T14:05:09", 2, 1, 1, "practice")),
            true},
        RecordedCase{"RecordedLater", NODE(2, RECORD("2026-03-07T14:05:11", 2, 1, 1, "practice")),
                     true},
        RecordedCase{"OnlyAnEarlierAttemptWithTheSameFigures",
                     NODE(2, RECORD("2026-03-07T14:05:08", 2, 1, 1, "practice")), false},
        RecordedCase{"CountNotReached", NODE(1, RECORD("2026-03-07T14:05:09", 2, 1, 1, "practice")),
                     false},
        RecordedCase{"OtherFigures", NODE(2, RECORD("2026-03-07T14:05:09", 2, 2, 0, "practice")),
                     false},
        RecordedCase{"OtherMode", NODE(2, RECORD("2026-03-07T14:05:09", 2, 1, 1, "real")), false},
        RecordedCase{"NoEntry", "{}", false},
        RecordedCase{"DamagedEntry", "{\"Leadership\": [1, 2]}", false},
        RecordedCase{"DamagedHistory", "{\"Leadership\":{\"attempts\":2,\"history\":{\"a\":1}}}",
                     false}),
    [](const ::testing::TestParamInfo<RecordedCase>& info) {
        // The test framework accepts only letters, digits and underscores here, and the names must
        // not repeat within the suite.
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace quelvo::testing
