#pragma once

// The screens' one door to what is kept of a student: the progress database and the student's
// history in the statistics file. Each question to the database is asked on the event thread
// and answered there later: the query runs on the database's thread (ProgressWorker), and its
// answer comes back through the event loop to the callback, as long as the callback's context
// object still exists. Nothing here waits: a database that another program holds only makes
// the answer come later. An answer is empty (std::nullopt) when there is no database or the
// read failed.
//
// Answers come in the order the questions were asked, and after every write posted before
// them has been tried.

#include "console/line_sink.h"
#include "records/other_pc_attempts.h"
#include "records/progress_rows.h"
#include "records/question_memory.h"
#include "records/question_records.h"
#include "records/question_sets_by_id.h"
#include "records/study_sittings.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quelvo {

class ProgressWorker;
class StatsStore;

class ProgressClient : public QObject {
    Q_OBJECT
  public:
    template <class T>
    using Reply = std::function<void(std::optional<T>)>;

    // `worker` gives the database's thread when it is asked for one (null: no database);
    // `statistics` the statistics file's store (null: no history), `console` where a history
    // that cannot be read is reported.
    explicit ProgressClient(std::function<ProgressWorker*()> worker,
                            std::function<StatsStore*()> statistics = {}, LineSink console = {},
                            QObject* parent = nullptr);
    ~ProgressClient() override;

    // The name under which a student's records are filed: "Anonymous" for an empty name.
    static QString student_key(const QString& student_name);

    // ---- the student's history: every exam attempt kept, per exam key ----
    // One entry per exam the student (by name, as typed) has a score in, in the statistics
    // file's order. The file is held in memory, so the answer is there at once; a history that
    // cannot be read is reported on the console and answered as none. Every screen that shows
    // the student's attempts reads them here.
    // On a PC of a centre, the attempts the student made on its other PCs are counted in too,
    // each once (with_other_pc_attempts); the statistics file keeps only this PC's.
    std::vector<ExamProgress> history(const QString& student_name);
    // Where the attempts a student (by student_key) made on other PCs come from: the centre's
    // sync worker, which never waits.
    void set_other_pc_attempts(std::function<std::vector<OtherPcAttempt>(const QString&)> source);

    // ---- reads ----
    void weakest_subjects(const QString& student, QObject* context,
                          Reply<std::vector<WeakSubject>> done);
    void questions_to_practise(const QString& student, QObject* context, Reply<QSet<QString>> done);
    void due_count(const QString& student, const QDateTime& now, QObject* context, Reply<int> done);
    void due_questions(const QString& student, const QDateTime& now, int limit, QObject* context,
                       Reply<std::vector<DueQuestion>> done);
    void leeches(const QString& student, QObject* context, Reply<std::vector<Leech>> done);
    void exam_date(const QString& student, QObject* context, Reply<QDate> done);
    void exam_outlook(const QString& student, const QDateTime& now, QObject* context,
                      Reply<ExamOutlook> done);
    void study_sittings(const QString& student, QObject* context,
                        Reply<std::vector<StudySitting>> done);

    // ---- the student's settings (by name, as typed) ----
    // The exam text size kept (in per cent); empty when none is kept or it is unreadable.
    void text_size(const QString& student, QObject* context, Reply<int> done);
    // Whether the exam screen's walkthrough is to be offered now: true only the first time
    // it is asked for a student, marked as offered in the same job, so that it is offered once
    // whatever happens next.
    void offer_walkthrough_once(const QString& student, QObject* context, Reply<bool> done);

    // ---- writes: tried again while another program holds the database ----
    // Sets or clears (an invalid date) the exam date; `done` (may be empty) gets whether it
    // was kept.
    void set_exam_date(const QString& student, const QDate& date, QObject* context,
                       Reply<bool> done = {});
    // The per-question records of a sitting that is not an exam attempt (a study sitting).
    // With `also` (the centre's outbox rows, in the same transaction), the rows are written
    // once under `sitting_id`.
    void record_sitting(std::vector<QuestionRecord> rows, QObject* context, Reply<bool> done = {},
                        qint64 sitting_id = 0, AlsoInTransaction also = {});
    // Keeps the exam text size the student chose (in per cent).
    void set_text_size(const QString& student, int percent);

  private:
    // What a job on the database's thread reaches the client through; cleared when the client
    // goes, so that a late answer is dropped.
    struct Mailbox {
        std::mutex mutex;
        ProgressClient* client = nullptr;
    };
    template <class T>
    struct Delivery;

    template <class T>
    void ask(std::function<std::optional<T>(ProgressDb&)> query, QObject* context, Reply<T> done);
    template <class T>
    void write(std::function<std::optional<T>(ProgressDb&)> job, QObject* context, Reply<T> done);
    template <class T>
    std::shared_ptr<Delivery<T>> expect(QObject* context, Reply<T> done);
    void deliver(std::uint64_t id, void* answer);

    std::function<ProgressWorker*()> worker_;
    std::function<StatsStore*()> statistics_;
    std::function<std::vector<OtherPcAttempt>(const QString&)> other_pc_attempts_;
    LineSink console_;
    std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    std::uint64_t last_id_ = 0;
    // Per question asked: hands the answer (a std::optional<T>*) to the callback.
    std::map<std::uint64_t, std::function<void(void*)>> pending_;
};

}  // namespace quelvo
