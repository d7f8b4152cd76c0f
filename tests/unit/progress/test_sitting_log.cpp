// Sitting files: what they hold after a sitting, a crash (a line cut or damaged), a full disk,
// two sittings under one name, and the sittings an earlier version kept in the database. And
// the database's write-ahead log found damaged after a crash.
#include "progress_test_support.h"

#include "records/journal_client.h"
#include "records/journal_recovery.h"
#include "records/progress_worker.h"
#include "records/question_records.h"
#include "records/sitting_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

#include <atomic>

#include <mutex>

#include <gtest/gtest.h>

namespace quelvo::testing {
namespace {

// The attempt takes its id from the sitting's token, which ties a submission to its sitting. The
// answers are those the entry was made with, so a test that has changed them since must set them
// again.
SubmittedAttempt submission_of(const JournalEntry& entry) {
    SubmittedAttempt attempt;
    attempt.attempt_id = entry.exam_token;
    attempt.student = entry.student;
    attempt.exam_key = entry.exam_key;
    attempt.mode = entry.mode;
    attempt.subject = entry.exam_key;
    attempt.taken_at = QDateTime(QDate(2026, 3, 7), QTime(15, 0, 1));
    attempt.figures = {5, 2, 1, 1, 20};
    attempt.attempt_number = 3;
    attempt.analytics =
        nlohmann::ordered_json::parse(R"({"per_subject":{},"weakest_subjects":[]})");
    attempt.answers = entry.answers;
    return attempt;
}

// Each call starts from the entry, not from an earlier call, so answers given by a previous call
// are absent here. The time left falls with the question's index: index 0 takes 10 off, index 40
// takes 410 off.
JournalProgress answered(const JournalEntry& entry, int index, const char* letter, int at) {
    JournalProgress p = entry.progress();
    p.answers[static_cast<std::size_t>(index)] = QString::fromLatin1(letter);
    p.current_index = at;
    p.time_left = entry.time_left - 10 * (index + 1);
    return p;
}

// Flags travel in the first line and in progress lines only when they change; a file from
// before flags existed, and flags out of range, read as none.
TEST(SittingLog, FlagsAreKeptAndOldFilesReadWithoutThem) {
    ProgressFolder folder;
    const QString dir = folder.dir() + QStringLiteral("/quelvo_sittings");
    JournalEntry entry = sample_entry(10, -5);
    entry.flagged = {3};
    QString why;
    auto log = SittingLog::create(dir, entry, &why);
    ASSERT_TRUE(log) << why.toStdString();
    JournalProgress p = entry.progress();
    p.flagged = {0, 3, 9};
    ASSERT_TRUE(log->append_progress(p, true, &why));
    // The size before the move marks where its line starts, so the check below looks at that line
    // alone and not at the flags written earlier.
    const qint64 before = QFileInfo(log->path()).size();
    p.current_index = 4;  // a move alone writes no flags
    ASSERT_TRUE(log->append_progress(p, true, &why));
    QFile file(log->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().mid(before).contains("\"f\""));
    file.close();
    auto back = read_sitting_file(log->path(), &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_EQ(back->entry.flagged, (std::vector<int>{0, 3, 9}));
    // Clearing the flags is a change too and has to reach the file. Without it the reader would go
    // on returning 0, 3 and 9 from the earlier line.
    p.flagged.clear();
    ASSERT_TRUE(log->append_progress(p, true, &why));
    back = read_sitting_file(log->path(), &why);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->entry.flagged.empty());

    // An older file: no "flagged" member at all; a damaged list keeps only what is valid.
    JournalEntry old = sample_entry(10, -6);
    auto old_log = SittingLog::create(dir, old, &why);
    ASSERT_TRUE(old_log);
    ASSERT_TRUE(old_log->append_progress(old.progress(), true, &why));
    back = read_sitting_file(old_log->path(), &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_TRUE(back->entry.flagged.empty());
    EXPECT_EQ(back->entry.answers, old.answers);
    JournalProgress odd = old.progress();
    // With ten questions the valid indexes are 0 to 9, so 10 and -1 are dropped, the second 7 is
    // folded into the first, and what is left comes back sorted as 2, 7.
    odd.flagged = {7, 7, 10, -1, 2};
    ASSERT_TRUE(old_log->append_progress(odd, true, &why));
    back = read_sitting_file(old_log->path(), &why);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entry.flagged, (std::vector<int>{2, 7}));
}

// Takes one file through its whole life in the order the log expects: created, progress,
// submitted, applied to a store, retired. It reads the file back between the steps to see what
// each one added.
TEST(SittingLog, ASittingItsProgressAndItsSubmissionReadBack) {
    ProgressFolder folder;
    const QString dir = folder.dir() + QStringLiteral("/quelvo_sittings");
    JournalEntry entry = sample_entry(100, -77);
    QString why;
    auto log = SittingLog::create(dir, entry, &why);
    ASSERT_TRUE(log) << why.toStdString();
    const qint64 first = QFileInfo(log->path()).size();
    // One answer of a 100-question sitting costs a line, not the sitting.
    JournalProgress p = answered(entry, 40, "D", 40);
    ASSERT_TRUE(log->append_progress(p, true, &why));
    EXPECT_LT(QFileInfo(log->path()).size() - first, 100);
    // This snapshot differs from the last one in two answers and the position. The emptied answer
    // must be written as a change, or reading back would bring the old letter up again.
    p.answers[41] = QStringLiteral("A");
    p.answers[1] = QString();  // taken back
    p.current_index = 41;
    ASSERT_TRUE(log->append_progress(p, false, &why));

    // The reader starts from the sitting in the first line and lays the progress lines over it, so
    // the result must equal the last snapshot, with 410 off the time left.
    auto back = read_sitting_file(log->path(), &why);
    ASSERT_TRUE(back) << why.toStdString();
    EXPECT_FALSE(back->submitted);
    EXPECT_EQ(back->entry.questions, entry.questions);
    EXPECT_EQ(back->entry.answers, p.answers);
    EXPECT_EQ(back->entry.current_index, 41);
    EXPECT_EQ(back->entry.time_left, p.time_left);
    EXPECT_EQ(back->entry.real_exam_general_subjects, entry.real_exam_general_subjects);
    EXPECT_EQ(back->entry.exam_token, -77);

    SubmittedAttempt attempt = submission_of(entry);
    // The entry still holds the answers from before the sitting began, so the submission is given
    // the latest ones.
    attempt.answers = p.answers;
    ASSERT_TRUE(log->append_submitted(attempt, &why));
    // A late change of a submitted sitting is not written.
    ASSERT_TRUE(log->append_progress(answered(entry, 3, "B", 3), true, &why));
    // Marks one of the two stores as done. The flags are separate, so the read below must show the
    // statistics applied and the records still open.
    ASSERT_TRUE(log->append_applied(AttemptStore::Statistics, &why));
    back = read_sitting_file(log->path(), &why);
    ASSERT_TRUE(back && back->submitted);
    EXPECT_EQ(back->submitted->figures, attempt.figures);
    EXPECT_EQ(back->submitted->taken_at, attempt.taken_at);
    EXPECT_EQ(back->submitted->answers, p.answers);
    EXPECT_EQ(*back->submitted->analytics, *attempt.analytics);
    // Had the late change been written, question 3 would read "B" here and the position would no
    // longer belong to the submission.
    EXPECT_EQ(back->entry.answers, p.answers);
    EXPECT_TRUE(back->statistics_applied);
    EXPECT_FALSE(back->records_applied);

    // Retiring does not lose the file: a plain read leaves it out, and a read that asks for
    // finished sittings as well returns it with its done mark.
    ASSERT_TRUE(log->retire(&why));
    EXPECT_TRUE(read_sittings(dir, {}).empty());
    const auto done = read_sittings(dir, {}, true);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].done);
}

// The file under test has three lines: 0 is the sitting, 1 answers question 0 with "A", and 2
// answers question 3 with "B".
struct Damage {
    const char* name;
    int line;       // the line to damage (0: the sitting itself), counted from the start
    bool cut;       // cut the file in the middle of that line, or flip one of its bytes
    bool readable;  // the sitting still reads back (without the damaged line)
};

class DamagedSitting : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedSitting, LosesOnlyTheDamagedLine) {
    ProgressFolder folder;
    const QString dir = folder.dir() + QStringLiteral("/quelvo_sittings");
    const JournalEntry entry = sample_entry(5, 5);
    QString why;
    auto log = SittingLog::create(dir, entry, &why);
    ASSERT_TRUE(log);
    ASSERT_TRUE(log->append_progress(answered(entry, 0, "A", 0), true, &why));
    ASSERT_TRUE(log->append_progress(answered(entry, 3, "B", 3), true, &why));
    const QString path = log->path();
    // The log is let go before the test rewrites its file, so no open writer is left on it.
    log.reset();

    QByteArray bytes = folder.read(QStringLiteral("quelvo_sittings/") + QFileInfo(path).fileName());
    QList<QByteArray> lines = bytes.split('\n');
    qsizetype start = 0;
    for (int i = 0; i < GetParam().line; ++i)
        start += lines[i].size() + 1;
    const qsizetype middle = start + lines[GetParam().line].size() / 2;
    if (GetParam().cut)
        bytes.truncate(middle);
    else
        bytes[middle] = static_cast<char>(bytes[middle] ^ 0x20);
    folder.write(QStringLiteral("quelvo_sittings/") + QFileInfo(path).fileName(), bytes);

    QStringList lines_out;
    const auto files = read_sittings(dir, [&](const QString& l) { lines_out << l; });
    ASSERT_EQ(files.size(), GetParam().readable ? 1u : 0u);
    EXPECT_TRUE(one_diagnostic(lines_out, QStringLiteral("[WARN]")))
        << lines_out.join('\n').toStdString();
    if (!GetParam().readable) {
        // A sitting that cannot be read is kept on disk under a new ending, not thrown away.
        EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged")));
        return;
    }
    const JournalEntry& back = files[0].entry;
    EXPECT_EQ(back.answers[0], GetParam().line == 1 ? QString() : QStringLiteral("A"));
    EXPECT_EQ(back.answers[3], GetParam().line == 2 ? QString() : QStringLiteral("B"));
    // "C" comes from the sitting's own line and was not touched by either progress line, so it
    // survives in the readable cases.
    EXPECT_EQ(back.answers[1], QStringLiteral("C"));
}

INSTANTIATE_TEST_SUITE_P(Lines, DamagedSitting,
                         ::testing::Values(Damage{"LastLineCut", 2, true, true},
                                           Damage{"LastLineFlipped", 2, false, true},
                                           Damage{"MiddleLineFlipped", 1, false, true},
                                           Damage{"SittingFlipped", 0, false, false},
                                           Damage{"SittingCut", 0, true, false}),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // The name becomes the last part of the test's name, as in
                             // Lines/DamagedSitting.LosesOnlyTheDamagedLine/LastLineCut, so it
                             // must be unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(JournalClient, FoldsProgressOffTheCallingThreadAndKeepsTwoSittingsOfOneName) {
    ProgressFolder folder;
    QStringList lines;
    std::mutex mutex;
    // The client may log from its own thread, so the sink takes the mutex before it touches the
    // list.
    JournalClient client(folder.dir() + QStringLiteral("/s"), [&](const QString& l) {
        std::lock_guard lock(mutex);
        lines << l;
    });
    std::vector<JournalProgress> committed;
    client.set_commit_observer([&](const JournalProgress& p) { committed.push_back(p); });
    JournalEntry first = sample_entry(50, 1);
    // The two entries differ in their token, 1 and 2, and that is what keeps their files and later
    // updates apart.
    JournalEntry second = sample_entry(50, 2);  // the same name in another copy of the app
    // A minute between them fixes the order in which sittings() returns them, newest first.
    second.written_at = first.written_at.addSecs(60);
    client.begin(first);
    client.begin(second);
    // Snapshot i holds the answers 0 to i, so a later one includes all that an earlier one had.
    // The client can therefore skip those still waiting and write the newest without losing an
    // answer.
    for (int i = 0; i < 50; ++i) {
        JournalProgress p = first.progress();
        for (int j = 0; j <= i; ++j)
            p.answers[static_cast<std::size_t>(j)] = QStringLiteral("B");
        p.current_index = i;
        client.update(p, true);
    }
    client.update(answered(second, 7, "D", 7), true);
    // The expectations need this call to return after the queued updates are on disk. The list of
    // commits, which the observer fills without the mutex, is looked at only after it.
    const auto files = client.sittings();
    ASSERT_FALSE(committed.empty());
    // There were 50 updates of the first sitting and 1 of the second, so 51 commits is the most
    // there can be. Folding makes it fewer, by a number that depends on timing.
    EXPECT_LE(committed.size(), 51u);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].entry.exam_token, 2);  // newest first
    EXPECT_EQ(files[0].entry.answers[7], QStringLiteral("D"));
    EXPECT_EQ(files[1].entry.answered(), 50);
    EXPECT_EQ(files[1].entry.current_index, 49);

    // A discarded sitting is gone, and a late change of it is not written.
    client.discard(1);
    // This update still names token 1. It must neither create the file again nor touch the second
    // sitting, which is the one left.
    client.update(answered(first, 9, "A", 9), true);
    EXPECT_EQ(client.sittings().size(), 1u);
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
}

TEST(JournalClient, ASubmissionIsRetiredOnceBothStoresHoldIt) {
    ProgressFolder folder;
    JournalClient client(folder.dir() + QStringLiteral("/s"), {});
    const JournalEntry entry = sample_entry(5, 8);
    client.begin(entry);
    QString why;
    // The submission goes to the file before any store is told of it, so the sitting can still be
    // completed if the app stops between the two.
    ASSERT_TRUE(client.submit(entry, submission_of(entry), &why));
    // With one store of two done the sitting must stay listed. The second call below completes the
    // pair and retires it, whereupon only a read that includes finished sittings finds it.
    client.applied(8, AttemptStore::Records);
    auto files = client.sittings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].submitted && files[0].records_applied && !files[0].statistics_applied);
    client.applied(8, AttemptStore::Statistics);
    EXPECT_TRUE(client.sittings().empty());
    EXPECT_EQ(client.sittings(true).size(), 1u);

    // A submission whose sitting never got a file gets one with its record.
    JournalEntry lone = sample_entry(5, 9);
    // There was no begin() for token 9, so submit() has to write the sitting as well as its
    // record. The count of one below is this sitting, as the retired one is left out.
    ASSERT_TRUE(client.submit(lone, submission_of(lone), &why));
    files = client.sittings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].submitted);
}

TEST(JournalClient, AFullDiskGivesOneErrorAndTheNextChangeCarriesWhatWasLost) {
    TmpfsMount mount(QStringLiteral("256k"), false);
    // Mounting needs rights that a test machine may not give, so the test is skipped there and not
    // failed.
    if (!mount.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    QStringList lines;
    std::mutex mutex;
    JournalClient client(mount.path() + QStringLiteral("/s"), [&](const QString& l) {
        std::lock_guard lock(mutex);
        lines << l;
    });
    const JournalEntry entry = sample_entry(100, 3);
    client.begin(entry);
    // The sitting's file must be on the disk before the filler takes the rest of the space, or it
    // would be the first write to be refused.
    client.flush();
    const QString filler = mount.path() + QStringLiteral("/filler");
    {
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'f');
        // QFile buffers what it is given, so a full disk may show only at the flush. Both results
        // are checked to stop at the first block that does not fit.
        while (file.write(block) == block.size() && file.flush()) {
        }
    }
    // Answers until the disk refuses one (the file's last block may take a few first).
    JournalProgress p = entry.progress();
    // Flushing after each answer keeps the updates from being folded together, so the loop stops
    // at the first refused one. The letters go round A to D: question 5 gets "B", since 5 % 4 is
    // 1.
    for (int i = 0; i < 100; ++i) {
        p.answers[static_cast<std::size_t>(i)] = QString(QChar(u'A' + i % 4));
        client.update(p, true);
        client.flush();
        std::lock_guard lock(mutex);
        if (!lines.isEmpty())
            break;
    }
    EXPECT_TRUE(one_diagnostic(lines, QStringLiteral("[ERROR]"))) << lines.join('\n').toStdString();
    // The file is as it was before the refused line, never cut in a line.
    auto files = client.sittings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].damaged_lines, 0);
    // The refused answer is in the snapshot but not in the file, so the two must differ until
    // there is space again.
    EXPECT_NE(files[0].entry.answers, p.answers);

    ASSERT_TRUE(QFile::remove(filler));
    // The loop would have given question 99 a "D" (99 % 4 is 3), so "A" is a new answer even if
    // the loop got that far.
    p.answers[99] = QStringLiteral("A");
    client.update(p, true);
    files = client.sittings();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].entry.answers, p.answers);  // every change the disk refused is carried
    // The list still holds the one error from before: the write that succeeds after it adds no
    // second one.
    EXPECT_TRUE(one_diagnostic(lines, QStringLiteral("[ERROR]"))) << lines.join('\n').toStdString();
}

TEST(JournalRecovery, SittingsInTheDatabaseMoveToTheirFilesOnce) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    ExamJournal journal(*db, {});
    JournalEntry one = sample_entry(5, 11);
    JournalEntry two = sample_entry(5, 12);
    two.student = QStringLiteral("Bola");
    ASSERT_TRUE(journal.write(one, ProgressDb::Durability::Full));
    ASSERT_TRUE(journal.write(two, ProgressDb::Durability::Full));
    const QString dir = folder.dir() + QStringLiteral("/quelvo_sittings");
    // The first call reports the two sittings it moved. The second finds nothing left to move, so
    // running it at each start makes no duplicates.
    EXPECT_EQ(move_database_sittings(*db, dir, {}), 2);
    EXPECT_EQ(move_database_sittings(*db, dir, {}), 0);
    const auto files = read_sittings(dir, {});
    ASSERT_EQ(files.size(), 2u);
    for (const SittingFile& file : files) {
        // Matching by token keeps the test free of the order in which the files are read.
        const JournalEntry& expected = file.entry.exam_token == 11 ? one : two;
        EXPECT_EQ(file.entry.student, expected.student);
        EXPECT_EQ(file.entry.answers, expected.answers);
        EXPECT_EQ(file.entry.questions, expected.questions);
        EXPECT_EQ(file.entry.time_left, expected.time_left);
    }
}

TEST(QuestionRecords, AnAttemptIsWrittenOnceHoweverOftenItIsCompleted) {
    ProgressFolder folder;
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    const AttemptHeader header{QStringLiteral("Ada"),      QStringLiteral("Leadership"),
                               QStringLiteral("practice"), QStringLiteral("Leadership"),
                               folder.clock_now,           1};
    const auto rows = records_of_attempt(header, sample_questions(3), {"A", "B", ""});
    // The answer is an optional, empty when the database could not tell. value() throws in that
    // case, so the test fails and does not take it for "no".
    EXPECT_FALSE(attempt_recorded(*db, 42).value());
    // Repeated writes under id 42 report success but add nothing. The three questions give three
    // rows, the unanswered one included; without the check on the id there would be nine.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(write_question_records(*db, rows, nullptr, 42));
    EXPECT_TRUE(attempt_recorded(*db, 42).value());
    EXPECT_EQ(sql_rows(folder.db_path(), QStringLiteral("SELECT count(*) FROM question_record")),
              QStringList{QStringLiteral("3")});
}

TEST(ProgressWorker, AWriteWaitsForAHeldDatabaseWithoutHoldingUpReads) {
    ProgressFolder folder;
    {
        auto db = folder.make_db();
        ASSERT_TRUE(db->open());
    }
    // The list and its mutex are declared before the worker, so they outlive it and a line logged
    // while it shuts down still has somewhere to go.
    QStringList lines;
    std::mutex mutex;
    ProgressWorker worker(
        folder.dir(), [&] { return folder.clock_now; },
        [&](const QString& l) {
            std::lock_guard lock(mutex);
            lines << l;
        });
    QProcess locker;
    locker.start(QStringLiteral(QUELVO_DB_LOCKER), {folder.db_path(), QStringLiteral("2500")});
    ASSERT_TRUE(locker.waitForStarted());
    // Waiting for the other process to say "locked" makes sure the write below meets a held
    // database.
    ASSERT_TRUE(locker.waitForReadyRead(10000));
    ASSERT_EQ(locker.readLine().trimmed(), QByteArray("locked"));

    const AttemptHeader header{QStringLiteral("Ada"),      QStringLiteral("Leadership"),
                               QStringLiteral("practice"), QStringLiteral("Leadership"),
                               folder.clock_now,           1};
    const auto rows = records_of_attempt(header, sample_questions(3), {"A", "B", ""});
    // Atomic because the posted function runs on the worker's side while the test reads the count.
    // It is captured by reference, like the rows, so wait_idle() must come back before they go out
    // of scope.
    std::atomic<int> tries{0};
    worker.post_write([&](ProgressDb& db) {
        ++tries;
        // True means finished: either the rows were written or they failed for a reason that
        // waiting does not mend. False, a failure while another process holds the database, asks
        // the worker to try again later.
        return write_question_records(db, rows, nullptr, 7) || !db.held_elsewhere();
    });
    // A read behind the waiting write runs while the database is still held.
    std::optional<bool> seen;
    ASSERT_TRUE(worker.run([&](ProgressDb& db) { seen = attempt_recorded(db, 7); }));
    // False shows both that the read got an answer and that it ran before the write ahead of it
    // had succeeded.
    EXPECT_EQ(seen, std::optional<bool>(false));
    ASSERT_TRUE(locker.waitForFinished(20000));
    ASSERT_TRUE(worker.wait_idle(20000));
    // At least one try met the lock and a later one wrote the rows, so the count must be two or
    // more.
    EXPECT_GT(tries.load(), 1);
    std::optional<bool> after;
    ASSERT_TRUE(worker.run([&](ProgressDb& db) { after = attempt_recorded(db, 7); }));
    EXPECT_EQ(after, std::optional<bool>(true));
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
}

// A write-ahead log as SQLite leaves it when the app stops before a checkpoint: the database
// and its -wal copied while the connection is open.
void leave_a_log(ProgressFolder& folder, const QString& copy) {
    auto db = folder.make_db();
    ASSERT_TRUE(db->open());
    // Turns off SQLite's automatic checkpoints, so the rows written next stay in the log and are
    // not moved into the database file.
    QSqlQuery(db->database()).exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    const AttemptHeader header{QStringLiteral("Ada"),      QStringLiteral("Leadership"),
                               QStringLiteral("practice"), QStringLiteral("Leadership"),
                               folder.clock_now,           1};
    // Forty questions make the log long enough for the cuts and flips of the tests, which need
    // more than 4096 bytes.
    ASSERT_TRUE(write_question_records(*db, records_of_attempt(header, sample_questions(40), {}),
                                       nullptr, 5));
    // Closing the last connection would checkpoint the log and delete it, so the copy is made
    // before db goes. The common file name is taken off and the ending kept: the database becomes
    // <copy> and its log <copy>-wal.
    for (const QString& file : ProgressDb::file_set(folder.db_path()))
        QFile::copy(file, copy + QFileInfo(file).fileName().mid(ProgressDb::FILE_NAME.size()));
}

// With both numbers at zero the log is put back unchanged. The last field says whether the damage
// must be noticed.
struct WalDamage {
    const char* name;
    int cut_bytes;   // cut this many bytes off the end
    qint64 flip_at;  // flip a byte this far from the end (0: none)
    bool reported;
};

class DamagedLog : public ::testing::TestWithParam<WalDamage> {};

TEST_P(DamagedLog, IsReportedOnce) {
    ProgressFolder folder;
    const QString copy = folder.dir() + QStringLiteral("/copy");
    leave_a_log(folder, copy);
    const QStringList set = ProgressDb::file_set(folder.db_path());
    // Clears what the closed connection left, as QFile::copy() does not overwrite and an old side
    // file must not be paired with the copied database.
    for (const QString& file : set)
        QFile::remove(file);
    QFile::copy(copy, set[0]);
    QByteArray wal;
    {
        QFile f(copy + QStringLiteral("-wal"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        wal = f.readAll();
    }
    ASSERT_GT(wal.size(), 4096);
    // With SQLite's default 4096-byte pages a frame takes 24 + 4096 = 4120 bytes, so cutting 1000
    // leaves the last frame incomplete.
    if (GetParam().cut_bytes)
        wal.chop(GetParam().cut_bytes);
    // The position is counted from the end after any cut. Zero has to be skipped, as it would
    // index one past the last byte.
    if (GetParam().flip_at)
        wal[wal.size() - GetParam().flip_at] ^= 0x01;
    {
        QFile f(set[1]);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wal);
    }
    QString why;
    // Checked before the database is opened, because opening lets SQLite recover the log and the
    // traces of the damage may go.
    EXPECT_EQ(wal_damaged(folder.db_path(), &why), GetParam().reported) << why.toStdString();
    auto db = folder.make_db();
    EXPECT_TRUE(db->open());
    // The direct check above must leave the damage in place, so that open() still finds it and
    // warns once. An intact log gives no warning.
    const int warnings = static_cast<int>(folder.lines.filter(QStringLiteral("[WARN]")).size());
    EXPECT_EQ(warnings, GetParam().reported ? 1 : 0) << folder.lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Logs, DamagedLog,
                         ::testing::Values(WalDamage{"Intact", 0, 0, false},
                                           WalDamage{"TailCut", 1000, 0, true},
                                           WalDamage{"ByteFlipped", 0, 100, true}),
                         [](const ::testing::TestParamInfo<WalDamage>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quelvo::testing
