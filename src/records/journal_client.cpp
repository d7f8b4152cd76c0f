#include "records/journal_client.h"

namespace quelvo {

JournalClient::JournalClient(ProgressWorker& worker, LineSink sink)
    : worker_(worker), sink_(std::move(sink)) {}

JournalClient::~JournalClient() {
    worker_.wait_idle();
}

void JournalClient::set_commit_observer(std::function<void(const JournalProgress&)> observer) {
    std::lock_guard lock(shared_->mutex);
    shared_->observer = std::move(observer);
}

void JournalClient::report(bool ok, ProgressDb& db, const QString& what) {
    bool tell = false;
    {
        std::lock_guard lock(shared_->mutex);
        tell = !ok && !shared_->failing;
        shared_->failing = !ok;
    }
    if (tell) {
        sink_(QStringLiteral("[ERROR] %1 in %2 failed (%3); the exam goes on and the next "
                             "change is written again")
                  .arg(what, db.path(), db.last_error()));
    }
}

std::optional<JournalEntry> JournalClient::load(const QString& student) {
    std::optional<JournalEntry> entry;
    worker_.run([&](ProgressDb& db) { entry = ExamJournal(db, sink_).read(student); });
    return entry;
}

void JournalClient::begin(const JournalEntry& entry) {
    auto sitting = std::make_shared<const JournalEntry>(entry);
    {
        std::lock_guard lock(shared_->mutex);
        // The student's earlier sittings are over: their late progress is not written.
        for (auto it = shared_->sittings.begin(); it != shared_->sittings.end();) {
            if (it->second->student == entry.student) {
                shared_->retired.insert(it->first);
                it = shared_->sittings.erase(it);
            } else {
                ++it;
            }
        }
        shared_->pending.erase(entry.student);
        shared_->sittings[entry.exam_token] = sitting;
        shared_->retired.erase(entry.exam_token);
    }
    worker_.post([this, sitting](ProgressDb& db) {
        const bool ok = ExamJournal(db, sink_).write(*sitting, ProgressDb::Durability::Full);
        report(ok, db, QStringLiteral("Writing the exam in progress"));
    });
}

void JournalClient::update(const JournalProgress& progress, ProgressDb::Durability durability) {
    bool post = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->retired.count(progress.exam_token))
            return;
        auto [it, fresh] = shared_->pending.try_emplace(progress.student);
        // A folded write is as durable as the most durable change folded into it.
        if (fresh || durability == ProgressDb::Durability::Full)
            it->second.durability = durability;
        it->second.progress = progress;
        post = !shared_->job_queued;
        shared_->job_queued = true;
    }
    if (post)
        worker_.post([this](ProgressDb& db) { write_pending(db); });
}

void JournalClient::write_pending(ProgressDb& db) {
    std::map<QString, Pending> batch;
    std::function<void(const JournalProgress&)> observer;
    {
        std::lock_guard lock(shared_->mutex);
        batch.swap(shared_->pending);
        shared_->job_queued = false;
        observer = shared_->observer;
    }
    ExamJournal journal(db, sink_);
    for (const auto& [student, pending] : batch) {
        std::shared_ptr<const JournalEntry> sitting;
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->retired.count(pending.progress.exam_token))
                continue;
            const auto it = shared_->sittings.find(pending.progress.exam_token);
            if (it != shared_->sittings.end())
                sitting = it->second;
        }
        bool ok = journal.write_progress(pending.progress, pending.durability);
        if (!ok && sitting && !sitting->submitting) {
            // The row is missing (its first write failed, or it was dropped): write it whole.
            JournalEntry whole = *sitting;
            whole.answers = pending.progress.answers;
            whole.current_index = pending.progress.current_index;
            whole.time_left = pending.progress.time_left;
            whole.written_at = pending.progress.written_at;
            ok = journal.write(whole, ProgressDb::Durability::Full);
        }
        report(ok, db, QStringLiteral("Writing the exam in progress"));
        if (ok && observer)
            observer(pending.progress);
    }
}

bool JournalClient::mark_submitting(const QString& student, qint64 exam_token,
                                    int recorded_attempts, const QDateTime& at) {
    bool marked = false;
    worker_.run([&](ProgressDb& db) {
        write_pending(db);
        ExamJournal journal(db, sink_);
        marked = journal.mark_submitting(student, exam_token, recorded_attempts, at);
        report(marked, db, QStringLiteral("Marking the exam as submitted"));
    });
    if (marked) {
        std::lock_guard lock(shared_->mutex);
        shared_->retired.insert(exam_token);
    }
    return marked;
}

void JournalClient::remove(const QString& student, std::optional<qint64> exam_token) {
    {
        std::lock_guard lock(shared_->mutex);
        if (exam_token) {
            shared_->retired.insert(*exam_token);
            shared_->sittings.erase(*exam_token);
        } else {
            for (auto it = shared_->sittings.begin(); it != shared_->sittings.end();) {
                if (it->second->student == student) {
                    shared_->retired.insert(it->first);
                    it = shared_->sittings.erase(it);
                } else {
                    ++it;
                }
            }
        }
        shared_->pending.erase(student);
    }
    worker_.post([this, student, exam_token](ProgressDb& db) {
        const bool ok = ExamJournal(db, sink_).remove(student, exam_token);
        report(ok, db, QStringLiteral("Removing the finished exam"));
    });
}

}  // namespace quelvo
