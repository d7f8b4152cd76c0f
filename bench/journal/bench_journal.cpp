// The exam journal with a 100-question set, in a folder on the build's own disk (not /tmp,
// which may be memory): the sitting file beside the database row it replaced (the bytes that
// reach the disk per answer, and the time of one durable write), and the time the event
// thread is blocked handing a change over or writing a submission's write-ahead record.
#include "records/journal_client.h"

#include <QFileInfo>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quelvo;

namespace {

// The correct letter cycles through the options by index, so question index 0 gets A, 3 gets D and
// 4 gets A again.
QuestionList question_set() {
    QuestionList list;
    for (int i = 0; i < 100; ++i) {
        QuestionItem item;
        item.question = QStringLiteral(
                            "Which of the following best describes the duty of a "
                            "public officer under rule %1 of the service rules?")
                            .arg(i + 1);
        for (int l = 0; l < 4; ++l)
            item.options[static_cast<std::size_t>(l)] =
                QStringLiteral("Option %1 of question %2, a plausible answer text").arg(l).arg(i);
        item.correct = QString(QChar(u'A' + i % 4));
        list.push_back(item);
    }
    return list;
}

// Both values are in milliseconds. The maximum is kept beside the median because one slow write
// disappears in a median.
struct Figures {
    double median = 0;
    double max = 0;
};

// Takes the samples by value because sorting reorders them. The median is the element at size / 2,
// so 60 samples give the 31st smallest, the upper of the two middle ones. The vector must hold at
// least one sample.
Figures figures(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void print(const char* name, const Figures& f) {
    std::printf("%s_median: %.3f ms\n", name, f.median);
    std::printf("%s_max: %.3f ms\n", name, f.max);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Qt replaces the XXXXXX with a unique suffix and deletes the folder when `dir` is destroyed.
    // The database, the sitting file and the client live in inner scopes, so they are gone before
    // that happens.
    QTemporaryDir dir(QDir::current().filePath(QStringLiteral("bench_journal-XXXXXX")));
    auto clock = [] { return QDateTime::currentDateTime(); };
    auto sink = [](const QString& line) { std::printf("%s\n", qPrintable(line)); };

    JournalEntry entry;
    entry.student = QStringLiteral("Bench Student");
    entry.exam_token = 42;
    entry.exam_key = QStringLiteral("Simulation Exam");
    entry.mode = QStringLiteral("simulation");
    entry.questions = question_set();
    // One empty slot per question; the `i % 100` indexes below rely on this length matching
    // question_set().
    entry.answers.assign(100, QString());
    entry.attempt_number = 1;
    entry.time_left = 3600;
    entry.written_at = clock();

    // Fewer rounds than questions, so each answer round fills a slot that was still empty and
    // never rewrites an unchanged answer.
    constexpr int ROUNDS = 60;
    // Declared outside the block because the ratio is worked out later, beside the sitting file's
    // figure, when the database is already closed.
    double row_bytes_per_answer = 0;
    {
        ProgressDb db(dir.path(), clock, sink);
        if (!db.open())
            return 1;
        ExamJournal journal(db, sink);
        std::vector<double> whole, answer, tick;
        // SQLite's write-ahead log sits beside the database under the same name plus "-wal"; its
        // growth stands for the bytes a commit sends to disk.
        const QString wal = db.path() + QStringLiteral("-wal");
        for (int i = 0; i < ROUNDS; ++i) {
            QElapsedTimer t;
            t.start();
            journal.write(entry, ProgressDb::Durability::Full);
            whole.push_back(t.nsecsElapsed() / 1e6);
        }
        // Read after the whole-row rounds, so that their bytes don't count towards the answers.
        const qint64 wal_before = QFileInfo(wal).size();
        for (int i = 0; i < ROUNDS; ++i) {
            entry.answers[static_cast<std::size_t>(i % 100)] = QStringLiteral("B");
            entry.current_index = i % 100;
            QElapsedTimer t;
            t.start();
            journal.write_progress(entry.progress(), ProgressDb::Durability::Full);
            answer.push_back(t.nsecsElapsed() / 1e6);
        }
        // A new QFileInfo is built here because an existing one may return a cached size. Growth
        // of 240,000 bytes over the 60 rounds would give 4,000 per answer.
        row_bytes_per_answer = static_cast<double>(QFileInfo(wal).size() - wal_before) / ROUNDS;
        for (int i = 0; i < ROUNDS; ++i) {
            // Each round takes 15 off, from 3600 down to 2700 after 60 rounds, so every write
            // carries a changed clock while the answers stay as they are.
            entry.time_left -= 15;
            QElapsedTimer t;
            t.start();
            journal.write_progress(entry.progress(), ProgressDb::Durability::Normal);
            tick.push_back(t.nsecsElapsed() / 1e6);
        }
        print("journal_commit_whole_row_100q_full", figures(whole));
        print("journal_commit_answer_100q_full", figures(answer));
        print("journal_commit_clock_100q_normal", figures(tick));
    }

    // The sitting file: one durable line per answer.
    {
        // Cleared so that the file's rounds start from blank answers, as the row's answer rounds
        // did.
        entry.answers.assign(100, QString());
        QString why;
        auto log = SittingLog::create(dir.filePath(QStringLiteral("sittings")), entry, &why);
        if (!log)
            return 1;
        // Taken once the log exists, which keeps whatever create() wrote, such as the start of the
        // sitting, out of the per-answer figure.
        const qint64 before = QFileInfo(log->path()).size();
        std::vector<double> answer;
        for (int i = 0; i < ROUNDS; ++i) {
            entry.answers[static_cast<std::size_t>(i % 100)] = QStringLiteral("B");
            entry.current_index = i % 100;
            QElapsedTimer t;
            t.start();
            log->append_progress(entry.progress(), true, &why);
            answer.push_back(t.nsecsElapsed() / 1e6);
        }
        // Averaged over the same 60 answers as the row, so the ratio compares like with like: 100
        // bytes against 4,000 prints 0.0250, and below 1 the file writes less.
        const double file_bytes =
            static_cast<double>(QFileInfo(log->path()).size() - before) / ROUNDS;
        print("journal_sitting_file_answer_100q_durable", figures(answer));
        std::printf("journal_row_bytes_per_answer_100q: %.0f bytes\n", row_bytes_per_answer);
        std::printf("journal_sitting_file_bytes_per_answer_100q: %.0f bytes\n", file_bytes);
        std::printf("journal_bytes_per_answer_file_to_row: %.4f ratio\n",
                    file_bytes / row_bytes_per_answer);
    }

    // The event thread's side: one answer handed over (the answers copied, the newest state
    // queued) while the journal's thread writes, at a student's fastest pace and faster; and
    // the write-ahead record of a submission, which the event thread writes itself.
    {
        JournalClient client(dir.filePath(QStringLiteral("client")), sink);
        entry.answers.assign(100, QString());
        client.begin(entry);
        // Flushed before the first timer starts, so handing over the whole entry is not part of
        // the samples.
        client.flush();
        std::vector<double> blocked;
        // Goes round the 100 questions four times. As 100 is a multiple of 4, a question gets the
        // same letter each time: rounds 5 and 105 both put B in slot 5.
        for (int i = 0; i < 400; ++i) {
            entry.answers[static_cast<std::size_t>(i % 100)] = QString(QChar(u'A' + i % 4));
            QElapsedTimer t;
            t.start();
            // Filled inside the timed span on purpose, since copying the answers is part of what
            // the event thread pays for each change.
            JournalProgress progress;
            progress.student = entry.student;
            progress.exam_token = entry.exam_token;
            progress.answers = entry.answers;
            progress.current_index = i % 100;
            progress.time_left = 3000;
            progress.written_at = clock();
            client.update(progress, true);
            blocked.push_back(t.nsecsElapsed() / 1e6);
            // The pause is outside the timing and alternates between 5 ms after even rounds and
            // 0.2 ms after odd ones, so updates arrive both spaced out and close together.
            QThread::usleep(i % 2 ? 200 : 5000);
        }
        client.flush();
        print("journal_event_thread_blocked_per_answer", figures(blocked));

        std::vector<double> submitted;
        for (int i = 0; i < 20; ++i) {
            // Tokens 1000 to 1019 make each round a sitting of its own, distinct from token 42
            // used above. The attempt takes the same number as its id.
            entry.exam_token = 1000 + i;
            client.begin(entry);
            client.flush();
            SubmittedAttempt attempt;
            attempt.attempt_id = entry.exam_token;
            attempt.student = entry.student;
            attempt.exam_key = entry.exam_key;
            attempt.mode = entry.mode;
            attempt.taken_at = clock();
            attempt.answers = entry.answers;
            // Only submit() is timed; starting the sitting, flushing it and filling the attempt
            // are already done.
            QElapsedTimer t;
            t.start();
            QString why;
            client.submit(entry, attempt, &why);
            submitted.push_back(t.nsecsElapsed() / 1e6);
        }
        print("journal_event_thread_blocked_write_ahead_record", figures(submitted));
    }
    return 0;
}
