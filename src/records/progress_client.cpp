/*
 * Answers questions about a student's progress without making the event thread wait for the
 * database. A public call registers its callback in pending_ under a new id and posts a job to the
 * ProgressWorker. The job fills a shared Delivery, whose destructor queues the answer back to
 * deliver(), which finds the callback by id. history() is the exception: it reads the StatsStore
 * directly and returns its result. pending_ and last_id_ have no lock, so calls must come from the
 * client's own thread; only the Mailbox is shared between threads.
 */
#include "records/progress_client.h"

#include "records/progress_worker.h"
#include "records/stats_store.h"
#include "records/student_settings.h"

#include <QMetaObject>

namespace quelvo {

// The answer of one question on its way back. Whatever happens to the job that carries it (it
// runs, or is dropped because the database cannot be used), the answer is handed to the event
// thread when the last copy of the job goes: an answer that was never set arrives empty.
template <class T>
struct ProgressClient::Delivery {
    // Shared, so it outlives the client and can still be asked whether the client is there.
    std::shared_ptr<Mailbox> mailbox;
    std::uint64_t id = 0;
    std::optional<T> answer;

    // Runs on whichever thread drops the last copy. The lock is held until the call is queued, so
    // the client cannot be destroyed between the test and its use.
    ~Delivery() {
        std::lock_guard lock(mailbox->mutex);
        if (!mailbox->client)
            return;
        ProgressClient* client = mailbox->client;
        // Queued: the event thread gets it from its loop, never inside the caller's code.
        QMetaObject::invokeMethod(
            client,
            [client, id = id, answer = std::move(answer)]() mutable {
                client->deliver(id, &answer);
            },
            Qt::QueuedConnection);
    }
};

ProgressClient::ProgressClient(std::function<ProgressWorker*()> worker,
                               std::function<StatsStore*()> statistics, LineSink console,
                               QObject* parent)
    : QObject(parent),
      worker_(std::move(worker)),
      statistics_(std::move(statistics)),
      console_(std::move(console)) {
    mailbox_->client = this;
}

ProgressClient::~ProgressClient() {
    // Waits for a Delivery that is just queueing its answer; those that end later find no client
    // and drop theirs. Calls already queued are discarded by Qt along with the receiver.
    std::lock_guard lock(mailbox_->mutex);
    mailbox_->client = nullptr;
}

// `answer` points to a std::optional<T> whose type is lost on the way. The id restores it: the
// callback stored under it was made by expect() with the same T and casts back to that.
void ProgressClient::deliver(std::uint64_t id, void* answer) {
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    // Taken out of the map before it is called, since the callback may ask a new question and so
    // change pending_.
    const std::function<void(void*)> hand_over = std::move(it->second);
    pending_.erase(it);
    hand_over(answer);
}

template <class T>
std::shared_ptr<ProgressClient::Delivery<T>> ProgressClient::expect(QObject* context,
                                                                    Reply<T> done) {
    const std::uint64_t id = ++last_id_;
    // The QPointer turns null when the context object is destroyed, and the reply is then dropped.
    // A null context from the start has the same effect, even if `done` is set.
    pending_[id] = [context = QPointer<QObject>(context), done = std::move(done)](void* answer) {
        if (context && done)
            done(std::move(*static_cast<std::optional<T>*>(answer)));
    };
    auto delivery = std::make_shared<Delivery<T>>();
    delivery->mailbox = mailbox_;
    delivery->id = id;
    return delivery;
}

template <class T>
void ProgressClient::ask(std::function<std::optional<T>(ProgressDb&)> query, QObject* context,
                         Reply<T> done) {
    // std::function needs a copyable job, so the job holds the Delivery by shared pointer. Without
    // a worker this local is the last owner, and an empty answer is queued as the function
    // returns.
    auto delivery = expect<T>(context, std::move(done));
    if (ProgressWorker* worker = worker_ ? worker_() : nullptr)
        worker->post(
            [delivery, query = std::move(query)](ProgressDb& db) { delivery->answer = query(db); });
}

// Differs from ask() in that the job may run more than once, so it must not use up what it
// captured. It has to report failure as an empty optional: a value, even false, counts as
// finished.
template <class T>
void ProgressClient::write(std::function<std::optional<T>(ProgressDb&)> job, QObject* context,
                           Reply<T> done) {
    auto delivery = expect<T>(context, std::move(done));
    if (ProgressWorker* worker = worker_ ? worker_() : nullptr)
        worker->post_write([delivery, job = std::move(job)](ProgressDb& db) {
            std::optional<T> result = job(db);
            // An empty result for another reason than a held database is final and goes back as an
            // empty answer.
            if (!result && db.held_elsewhere())
                return false;  // tried again later; the answer waits for it
            delivery->answer = std::move(result);
            return true;
        });
}

QString ProgressClient::student_key(const QString& student_name) {
    return StatsStore::student_key(student_name);
}

// Runs wholly on the calling thread. No store and a failed read both give an empty list; only the
// failed read writes a line to the console.
std::vector<ExamProgress> ProgressClient::history(const QString& student_name) {
    StatsStore* store = statistics_ ? statistics_() : nullptr;
    if (!store)
        return {};
    try {
        // Other PCs' attempts are looked up by the key, while the store is asked by the name as
        // given.
        const std::vector<OtherPcAttempt> elsewhere =
            other_pc_attempts_ ? other_pc_attempts_(student_key(student_name))
                               : std::vector<OtherPcAttempt>();
        if (elsewhere.empty())
            return exam_progress(store->student_node(student_name));
        return exam_progress(with_other_pc_attempts(store->student_node(student_name), elsewhere));
    } catch (const std::exception& error) {
        if (console_)
            console_(QStringLiteral("[WARN] My Progress could not read the statistics: %1")
                         .arg(QString::fromUtf8(error.what())));
    }
    return {};
}

// Until a source is set, history() shows this PC's statistics alone.
void ProgressClient::set_other_pc_attempts(
    std::function<std::vector<OtherPcAttempt>(const QString&)> source) {
    other_pc_attempts_ = std::move(source);
}

void ProgressClient::weakest_subjects(const QString& student, QObject* context,
                                      Reply<std::vector<WeakSubject>> done) {
    ask<std::vector<WeakSubject>>(
        [student](ProgressDb& db) -> std::optional<std::vector<WeakSubject>> {
            // The return type is spelled out because the two returns differ in type. No tallies at
            // all means a failed read and is passed on as an empty answer, not as an empty list.
            const auto tallies = exam_subject_tallies(db, student);
            if (!tallies)
                return std::nullopt;
            // Qualified because the member function of the same name would hide the free one; the
            // calls below do it for the same reason.
            return quelvo::weakest_subjects(*tallies);
        },
        context, std::move(done));
}

void ProgressClient::questions_to_practise(const QString& student, QObject* context,
                                           Reply<QSet<QString>> done) {
    ask<QSet<QString>>(
        [student](ProgressDb& db) { return quelvo::questions_to_practise(db, student); }, context,
        std::move(done));
}

void ProgressClient::due_count(const QString& student, const QDateTime& now, QObject* context,
                               Reply<int> done) {
    // `now` is copied into the job, so the count is for the moment the caller chose, however long
    // the job waits. T must be named, as it cannot be deduced from a lambda.
    ask<int>([student, now](ProgressDb& db) { return quelvo::due_count(db, student, now); },
             context, std::move(done));
}

void ProgressClient::due_questions(const QString& student, const QDateTime& now, int limit,
                                   QObject* context, Reply<std::vector<DueQuestion>> done) {
    ask<std::vector<DueQuestion>>(
        [student, now, limit](ProgressDb& db) {
            return quelvo::due_questions(db, student, now, limit);
        },
        context, std::move(done));
}

void ProgressClient::leeches(const QString& student, QObject* context,
                             Reply<std::vector<Leech>> done) {
    ask<std::vector<Leech>>([student](ProgressDb& db) { return quelvo::leeches(db, student); },
                            context, std::move(done));
}

void ProgressClient::exam_date(const QString& student, QObject* context, Reply<QDate> done) {
    ask<QDate>([student](ProgressDb& db) { return quelvo::exam_date(db, student); }, context,
               std::move(done));
}

void ProgressClient::exam_outlook(const QString& student, const QDateTime& now, QObject* context,
                                  Reply<ExamOutlook> done) {
    ask<ExamOutlook>(
        [student, now](ProgressDb& db) { return quelvo::exam_outlook(db, student, now); }, context,
        std::move(done));
}

void ProgressClient::study_sittings(const QString& student, QObject* context,
                                    Reply<std::vector<StudySitting>> done) {
    ask<std::vector<StudySitting>>(
        [student](ProgressDb& db) { return quelvo::study_sittings(db, student); }, context,
        std::move(done));
}

void ProgressClient::text_size(const QString& student, QObject* context, Reply<int> done) {
    ask<int>(
        [student](ProgressDb& db) -> std::optional<int> {
            const std::optional<QString> value = student_setting(db, student, TEXT_SIZE_SETTING);
            bool ok = false;
            // `ok` stays false when the setting could not be read and turns false for text that is
            // no number, so both give an empty answer; "120" gives 120.
            const int percent = value ? value->toInt(&ok) : 0;
            if (!ok)
                return std::nullopt;
            return percent;
        },
        context, std::move(done));
}

void ProgressClient::offer_walkthrough_once(const QString& student, QObject* context,
                                            Reply<bool> done) {
    ask<bool>(
        [student](ProgressDb& db) -> std::optional<bool> {
            const std::optional<QString> offered =
                student_setting(db, student, WALKTHROUGH_OFFERED_SETTING);
            // A failed read gives an empty answer, which the caller can tell from false.
            if (!offered)
                return std::nullopt;
            // An empty value means not offered yet. The mark is saved before true is returned: the
            // first call stores "1" and answers true, the next reads "1" and answers false. If
            // saving fails the answer is false.
            return offered->isEmpty() &&
                   set_student_setting(db, student, WALKTHROUGH_OFFERED_SETTING,
                                       QStringLiteral("1"));
        },
        context, std::move(done));
}

void ProgressClient::set_exam_date(const QString& student, const QDate& date, QObject* context,
                                   Reply<bool> done) {
    write<bool>(
        [student, date](ProgressDb& db) -> std::optional<bool> {
            // The plain false of a failed write becomes an empty optional, which is what lets
            // write() try again while the database is held elsewhere.
            if (quelvo::set_exam_date(db, student, date))
                return true;
            return std::nullopt;
        },
        context, std::move(done));
}

void ProgressClient::record_sitting(std::vector<QuestionRecord> rows, QObject* context,
                                    Reply<bool> done, qint64 sitting_id, AlsoInTransaction also) {
    // Shared and const, so that copies of the job do not copy the rows and a repeated run finds
    // them unchanged.
    auto shared = std::make_shared<const std::vector<QuestionRecord>>(std::move(rows));
    write<bool>(
        [shared, sitting_id, also = std::move(also)](ProgressDb& db) -> std::optional<bool> {
            // `sitting_id` is used only together with `also`; without that the rows are written
            // with the default arguments.
            if (!also ? write_question_records(db, *shared)
                      : write_question_records(db, *shared, nullptr, sitting_id, also))
                return true;
            return std::nullopt;
        },
        context, std::move(done));
}

void ProgressClient::set_text_size(const QString& student, int percent) {
    // With no context and no callback the outcome is not reported, but a held database still leads
    // to another try.
    write<bool>(
        [student, percent](ProgressDb& db) -> std::optional<bool> {
            if (set_student_setting(db, student, TEXT_SIZE_SETTING, QString::number(percent)))
                return true;
            return std::nullopt;
        },
        nullptr, {});
}

}  // namespace quelvo
