// The portal's side of the exam journal and of the submission record: the exam in progress is
// appended to its sitting file after every recorded answer, every move and every 15 s of the
// clock, and offered for resuming after the next login; a submission is written to its sitting
// file first, then to the statistics file and the progress database, and completed at the next
// start when the app stopped in between.

#include "portal/student_portal.h"
#include "portal/subject_selection_screen.h"

#include "bank/bank_loader.h"
#include "centre/centre_rows.h"
#include "centre/centre_sync.h"
#include "exam/exam_keys.h"
#include "exam/exam_texts.h"
#include "records/journal_client.h"
#include "records/journal_recovery.h"
#include "records/progress_client.h"
#include "records/progress_worker.h"
#include "records/question_records.h"
#include "records/stats_store.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <map>

namespace quelvo {

namespace {

constexpr int CLOCK_WRITE_MS = 15000;
constexpr int COMPLETION_RETRY_MS = 1000;
// A finished sitting's file is kept this long, so that question rows a damaged database lost
// are written again.
constexpr qint64 DONE_KEEP_DAYS = 14;

}  // namespace

struct QUELVO_PRO::JournalState {
    // A submission not yet in every store.
    struct Submission {
        SubmittedAttempt attempt;
        JournalEntry entry;
        bool logged = false;      // the write-ahead record is on the disk
        bool statistics = false;  // the statistics file holds the attempt
        bool rows_posted = false;
    };

    QUELVO_PRO* portal = nullptr;
    LineSink sink;
    std::unique_ptr<CentreSync> centre;  // with a centre server only; stops first
    std::optional<CentreIdentity> centre_identity;
    bool centre_looked_up = false;
    std::unique_ptr<JournalClient> client;  // outlives the worker, whose jobs report to it
    std::optional<JournalEntry> live;       // the sitting being written, if any
    std::optional<int> resume_seconds;      // the time left the next countdown starts from
    std::map<qint64, Submission> submissions;
    QPointer<QTimer> clock_writes;
    QPointer<QTimer> completion;
    bool completed_at_start = false;

    // The app is closing (the main window was closed): the sitting keeps its last state.
    // (The controller's destructor calls this first, while its fields still exist.)
    void last_write() {
        if (clock_writes)
            clock_writes->stop();
        if (completion)
            completion->stop();
        if (live && portal)
            write(*portal, true);
        portal = nullptr;
    }

    ~JournalState() {
        last_write();
        // The database's thread has ended (the controller's destructor): the sync goes before
        // the journal it reports to.
        centre.reset();
        client.reset();
    }

    // Hands the sitting's answers, question and time left to the journal's thread.
    void write(QUELVO_PRO& portal, bool durable) {
        const Sitting& sitting = portal.sitting();
        if (!live || sitting.current_subject != live->exam_key)
            return;
        if (sitting.answers.count(live->exam_key)) {
            live->answers = sitting.exam_answers();
            live->answers.resize(live->questions.size());
        }
        live->flagged = sitting.flag_list();
        live->current_index = sitting.current_question_index;
        if (const auto left = portal._exam_time_left())
            live->time_left = std::max(0, *left);
        live->written_at = portal.now();
        client->update(live->progress(), durable);
        if (centre) {
            portal._centre_sitting(*live, false, false);
            portal._centre_check_moved();
        }
    }

    void start(QUELVO_PRO& portal, JournalEntry entry) {
        live = std::move(entry);
        if (centre)
            portal._centre_sitting(*live, /*take=*/true, false);
        if (!clock_writes) {
            auto* timer = new QTimer(&portal);
            timer->setInterval(CLOCK_WRITE_MS);
            QObject::connect(timer, &QTimer::timeout, &portal, [&portal] {
                if (portal._journal_state)
                    portal._journal_state->write(portal, false);
            });
            clock_writes = timer;
        }
        clock_writes->start();
    }

    void end_live() {
        live.reset();
        resume_seconds.reset();
        if (clock_writes)
            clock_writes->stop();
    }

    bool incomplete() const {
        return std::any_of(submissions.begin(), submissions.end(), [](const auto& item) {
            return !item.second.logged || !item.second.statistics;
        });
    }
};

void QUELVO_PRO::JournalStateDeleter::operator()(JournalState* state) const {
    delete state;
}

JournalClient* QUELVO_PRO::_journal_client() {
    if (!_journal_state) {
        _journal_state.reset(new JournalState);
        JournalState& state = *_journal_state;
        state.portal = this;
        state.sink = console_;  // lines from the journal's thread too: one at a time
        state.client =
            std::make_unique<JournalClient>(SittingLog::folder_in(stats_dir()), state.sink);
        // The sitting being written follows every stored answer, move and flag at once.
        const auto write_now = [this] {
            if (_journal_state)
                _journal_state->write(*this, true);
        };
        connect(&sitting_, &Sitting::answer_stored, this, write_now);
        connect(&sitting_, &Sitting::moved, this, write_now);
        connect(&sitting_, &Sitting::flags_changed, this, write_now);
    }
    return _journal_state->client.get();
}

ProgressWorker* QUELVO_PRO::_progress_worker() {
    if (!_progress_thread) {
        _progress_thread = std::make_unique<ProgressWorker>(
            stats_dir(), [clock = clock_] { return clock(); }, console_);
        // Sittings an earlier version kept in the database move to their files. Usually that is
        // done before anyone has logged in; when the database was slow to open, the sittings it
        // gave up are offered as soon as they are in their files. The worker stops before the
        // portal goes (~QUELVO_PRO), so `this` outlives the job.
        _progress_thread->post(
            [this, folder = SittingLog::folder_in(stats_dir()), sink = console_](ProgressDb& db) {
                if (move_database_sittings(db, folder, sink) > 0)
                    QMetaObject::invokeMethod(
                        this, [this] { _journal_offer_moved_sittings(); }, Qt::QueuedConnection);
            });
        _start_centre_sync();
    }
    return _progress_thread->available() ? _progress_thread.get() : nullptr;
}

void QUELVO_PRO::_journal_last_write() {
    if (_journal_state)
        _journal_state->last_write();
}

void QUELVO_PRO::_start_centre_sync() {
    // The centre's sync goes with the sittings it sends: it is kept with the journal.
    _journal_client();
    JournalState& state = *_journal_state;
    if (state.centre_looked_up)
        return;
    state.centre_looked_up = true;
    const std::optional<CentreSettings> settings = load_centre_settings(
        centre_settings_path(), QProcessEnvironment::systemEnvironment(), state.sink);
    if (!settings)
        return;
    state.centre_identity = CentreIdentity{settings->centre_name, settings->pc_name};
    state.centre = std::make_unique<CentreSync>(*settings, stats_dir(), state.sink);
    // The student's history counts the attempts of the centre's other PCs too.
    _progress_client()->set_other_pc_attempts([this](const QString& student) {
        CentreSync* sync = _centre_sync();
        return sync ? sync->other_pc_attempts(student) : std::vector<OtherPcAttempt>();
    });
    // A student's settings written on the database's thread are queued for the server too.
    _progress_thread->post([sink = state.sink](ProgressDb& db) {
        QSqlDatabase connection = db.database();
        QString why;
        if (!queue_settings_on(connection, &why))
            sink(QStringLiteral("[WARN] A student's settings are not sent to the centre server "
                                "(%1)")
                     .arg(why));
    });
    // The sync worker stops before the portal goes (~QUELVO_PRO): `this` outlives it.
    state.centre->set_moved_observer([this](qint64) {
        QMetaObject::invokeMethod(
            this, [this] { _centre_check_moved(); }, Qt::QueuedConnection);
    });
}

CentreSync* QUELVO_PRO::_centre_sync() {
    return _journal_state ? _journal_state->centre.get() : nullptr;
}

std::optional<int> QUELVO_PRO::_exam_time_left() const {
    // The attempt's clock: the time really left, also on the review screen.
    return remaining_seconds();
}

int QUELVO_PRO::_exam_start_seconds() {
    if (_journal_state && _journal_state->resume_seconds) {
        const int seconds = *_journal_state->resume_seconds;
        _journal_state->resume_seconds.reset();
        return seconds;
    }
    return sitting_.current_mode == MODE_REAL ? REAL_EXAM_SECONDS : EXAM_SECONDS;
}

JournalEntry QUELVO_PRO::_journal_entry_now() {
    JournalEntry entry;
    entry.student = student_name;
    entry.exam_token = static_cast<qint64>(QRandomGenerator::global()->generate64() >> 1);
    entry.exam_key = sitting_.current_subject.value_or(QString());
    entry.mode = sitting_.current_mode.isEmpty() ? MODE_PRACTICE : sitting_.current_mode;
    entry.questions = sitting_.exam_questions();
    entry.answers = sitting_.exam_answers();
    entry.answers.resize(entry.questions.size());
    entry.flagged = sitting_.flag_list();
    entry.current_index = std::clamp(sitting_.current_question_index, 0,
                                     std::max(0, int(entry.questions.size()) - 1));
    entry.attempt_number = std::max(1, sitting_.current_attempt_number);
    const std::optional<int> left = _exam_time_left();
    entry.time_left = std::clamp(left ? *left : _exam_start_seconds(), 0,
                                 static_cast<int>(ExamJournal::MAX_TIME_LEFT));
    if (entry.mode == MODE_REAL) {
        entry.real_exam_general_subjects = sitting_.real_exam_general_subjects;
        entry.real_exam_profession_subject = sitting_.real_exam_profession_subject;
    }
    entry.written_at = now();
    return entry;
}

void QUELVO_PRO::_journal_exam_shown() {
    // The walkthrough's sample exam and a study sitting are not sittings of the journal.
    if (_exam_submitted || _walkthrough || _in_study())
        return;
    if (_journal_state && _journal_state->live) {
        _journal_state->write(*this, true);
        return;
    }
    if (sitting_.exam_questions().empty())
        return;
    JournalClient* client = _journal_client();
    JournalEntry entry = _journal_entry_now();
    client->begin(entry);
    _journal_state->start(*this, std::move(entry));
}

void QUELVO_PRO::_journal_submit(SubmittedAttempt& attempt) {
    JournalClient* client = _journal_client();
    JournalState& state = *_journal_state;
    JournalEntry entry;
    if (state.live && state.live->exam_key == attempt.exam_key) {
        state.write(*this, true);
        entry = *state.live;
    } else {
        entry = _journal_entry_now();
    }
    entry.answers = attempt.answers;
    attempt.attempt_id = entry.exam_token;
    state.end_live();
    _centre_sitting(entry, false, /*finished=*/true);

    JournalState::Submission& submission = state.submissions[attempt.attempt_id];
    submission.attempt = attempt;
    submission.entry = entry;
    QString why;
    submission.logged = client->submit(entry, attempt, &why);
    if (!submission.logged)
        state.sink(QStringLiteral("[ERROR] The submission of %1 could not be written to %2 yet "
                                  "(%3); it is kept in memory and written again")
                       .arg(attempt.exam_key, QDir::toNativeSeparators(client->folder()), why));
}

void QUELVO_PRO::_journal_statistics_written(qint64 attempt_id) {
    if (!_journal_state)
        return;
    JournalState& state = *_journal_state;
    const auto it = state.submissions.find(attempt_id);
    if (it == state.submissions.end())
        return;
    JournalState::Submission& submission = it->second;
    submission.statistics =
        exam_stats && exam_stats->holds_attempt(submission.attempt, /*on_disk=*/true);
    if (submission.statistics && submission.logged)
        state.client->applied(attempt_id, AttemptStore::Statistics);
    if (!submission.rows_posted)
        _record_question_rows(submission.attempt, submission.entry.questions);
    if (state.incomplete()) {
        if (!state.completion) {
            auto* timer = new QTimer(this);
            timer->setInterval(COMPLETION_RETRY_MS);
            connect(timer, &QTimer::timeout, this, [this] { _journal_retry_submissions(); });
            state.completion = timer;
        }
        if (!state.completion->isActive())
            state.completion->start();
    }
}

void QUELVO_PRO::_journal_retry_submissions() {
    if (!_journal_state)
        return;
    JournalState& state = *_journal_state;
    _ensure_stats_loaded();
    for (auto& [id, submission] : state.submissions) {
        if (!submission.logged) {
            QString why;
            submission.logged = state.client->submit(submission.entry, submission.attempt, &why);
        }
        if (!submission.statistics) {
            exam_stats->record_submitted(submission.attempt, /*unless_held=*/true);
            submission.statistics = exam_stats->holds_attempt(submission.attempt, true);
        }
        if (submission.statistics && submission.logged)
            state.client->applied(id, AttemptStore::Statistics);
    }
    for (auto it = state.submissions.begin(); it != state.submissions.end();) {
        if (it->second.logged && it->second.statistics)
            it = state.submissions.erase(it);
        else
            ++it;
    }
    if (!state.incomplete() && state.completion)
        state.completion->stop();
    _refresh_save_status();
}

QString QUELVO_PRO::_save_status_text() const {
    if (!_journal_state)
        return {};
    bool unlogged = false;
    bool unwritten = false;
    for (const auto& [id, submission] : _journal_state->submissions) {
        unlogged |= !submission.logged && !submission.statistics;
        unwritten |= !submission.statistics;
    }
    if (unlogged)
        return QStringLiteral(
            "Your result is kept in this window only and will be saved as soon as the disk takes "
            "it. Please keep QUELVO PRO open until this note goes.");
    if (unwritten)
        return QStringLiteral(
            "Your result is kept and will be saved to your statistics as soon as the statistics "
            "file can be written. If QUELVO PRO is closed first, it is saved the next time it "
            "starts.");
    return {};
}

void QUELVO_PRO::_refresh_save_status() {
    auto* label = findChild<QLabel*>(QStringLiteral("save_status"));
    if (!label)
        return;
    const QString text = _save_status_text();
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

void QUELVO_PRO::_record_question_rows(const SubmittedAttempt& attempt,
                                       const QuestionList& exam_questions) {
    JournalState& state = *_journal_state;
    const auto it = state.submissions.find(attempt.attempt_id);
    if (it != state.submissions.end())
        it->second.rows_posted = true;
    if (exam_questions.empty())
        return;
    ProgressWorker* worker = _progress_worker();
    if (!worker)
        return;  // opening the database has already said why it cannot be used
    const AttemptHeader header{StatsStore::student_key(attempt.student),
                               attempt.exam_key,
                               attempt.mode,
                               attempt.subject,
                               attempt.taken_at,
                               attempt.attempt_number};
    // The event thread only works out the rows; the transaction runs on the database's
    // thread, and waits there (giving way to other jobs) while another program holds it.
    auto rows = std::make_shared<const std::vector<QuestionRecord>>(
        records_of_attempt(header, exam_questions, attempt.answers));
    // With a centre server, the attempt and its rows are queued for it in the same
    // transaction, and the sync worker is woken once they are committed.
    AlsoInTransaction also;
    if (state.centre_identity)
        also = [identity = *state.centre_identity, attempt, rows](QSqlDatabase& connection,
                                                                  QString* failure) {
            return queue_attempt_rows(connection, identity, attempt, *rows, failure);
        };
    worker->post_write([rows, id = attempt.attempt_id, key = attempt.exam_key, sink = state.sink,
                        client = state.client.get(), also = std::move(also),
                        centre = state.centre.get()](ProgressDb& db) {
        QString why;
        if (attempt_recorded(db, id).value_or(false) ||
            write_question_records(db, *rows, &why, id, also)) {
            client->applied(id, AttemptStore::Records);
            if (centre)
                centre->wake();
            return true;
        }
        if (db.held_elsewhere())
            return false;
        // Kept in the sitting file: written at the next start.
        sink(QStringLiteral("[ERROR] The answers of this attempt at %1 were not kept for My "
                            "Progress yet (%2); they are written again at the next start")
                 .arg(key, why));
        return true;
    });
}

void QUELVO_PRO::_complete_submissions() {
    JournalClient* client = _journal_client();
    JournalState& state = *_journal_state;
    if (state.completed_at_start)
        return;
    state.completed_at_start = true;
    // The database opens now, in the background: by the time a student has typed a name,
    // sittings an earlier version kept there have moved to their files.
    _progress_worker();
    bool any = false;
    for (SittingFile& file : client->sittings(/*with_done=*/true)) {
        if (file.done) {
            if (QFileInfo(file.path).lastModified().daysTo(QDateTime::currentDateTime()) >
                DONE_KEEP_DAYS) {
                QFile::remove(file.path);
                continue;
            }
            // The rows of a finished sitting are written again only when the database lost
            // them (written once per attempt).
            if (file.submitted)
                _record_question_rows(*file.submitted, file.entry.questions);
            continue;
        }
        if (!file.submitted || client->in_use_elsewhere(file.entry.exam_token))
            continue;
        any = true;
        client->resume(file);
        JournalState::Submission& submission = state.submissions[file.entry.exam_token];
        submission.attempt = *file.submitted;
        submission.entry = file.entry;
        submission.logged = true;
        _ensure_stats_loaded();
        exam_stats->record_submitted(submission.attempt, /*unless_held=*/true);
        state.sink(QStringLiteral("[INFO] The submitted %1 exam of %2 from %3 is completed")
                       .arg(file.submitted->exam_key, file.submitted->student,
                            file.submitted->taken_at.toString(Qt::ISODate)));
        if (file.records_applied)
            submission.rows_posted = true;
        _journal_statistics_written(file.entry.exam_token);
    }
    if (any)
        _journal_retry_submissions();
}

const JournalEntry* QUELVO_PRO::_journal_live() const {
    return _journal_state && _journal_state->live ? &*_journal_state->live : nullptr;
}

void QUELVO_PRO::_journal_drop_live() {
    if (!_journal_state || !_journal_state->live)
        return;
    const qint64 token = _journal_state->live->exam_token;
    _journal_state->end_live();
    _journal_state->client->discard(token);
}

void QUELVO_PRO::_journal_abandon() {
    if (!_journal_state || !_journal_state->live)
        return;
    const qint64 token = _journal_state->live->exam_token;
    _centre_sitting(*_journal_state->live, false, /*finished=*/true);
    _journal_state->end_live();
    _journal_state->client->discard(token);
}

void QUELVO_PRO::_journal_offer_moved_sittings() {
    // Offered where a login would have offered them: a student on the subject selection, with
    // no exam going on.
    const QWidget* selection = subject_selection_screen();
    if (student_name.isEmpty() || _journal_live() || !selection || !selection->isVisible())
        return;
    _journal_offer_resume();
}

bool QUELVO_PRO::_journal_offer_resume() {
    JournalClient* client = _journal_client();
    _complete_submissions();
    std::vector<SittingFile> unfinished;
    _ensure_stats_loaded();
    for (SittingFile& file : client->sittings()) {
        if (file.submitted || file.entry.student != student_name ||
            client->in_use_elsewhere(file.entry.exam_token))
            continue;
        // Whatever the journal says, a sitting the statistics hold is over.
        if (sitting_recorded(_get_student_stats_node(), file.entry)) {
            client->resume(file);
            client->discard(file.entry.exam_token);
            _journal_state->sink(
                QStringLiteral("[INFO] The %1 exam of %2 was already recorded; its sitting file "
                               "is removed")
                    .arg(file.entry.exam_key, file.entry.student));
            continue;
        }
        file.entry.submitting = false;
        file.entry.recorded_attempts = 0;
        unfinished.push_back(std::move(file));
    }
    // With a centre server: the sittings the student left on other PCs too.
    std::map<qint64, std::pair<QString, QDateTime>> elsewhere;
    if (!_centre_merge_sittings(unfinished, elsewhere))
        return false;  // offered when the server's answer comes
    if (unfinished.empty())
        return false;
    SittingFile& newest = unfinished.front();
    JournalEntry& entry = newest.entry;
    QString text = QStringLiteral(
                       "%1, you have an unfinished %2 exam (%3 of %4 answered, %5 left).\n"
                       "Do you want to continue it? No discards it.")
                       // One pass: a "%3" typed in a name stays as typed.
                       .arg(student_name, entry.exam_key, QString::number(entry.answered()),
                            QString::number(entry.questions.size()), clock_text(entry.time_left));
    if (unfinished.size() > 1)
        text += QStringLiteral(
                    "\n(You have %1 more unfinished exam(s); they are offered after "
                    "this one.)")
                    .arg(unfinished.size() - 1);
    // A sitting only the server holds gets its file on this PC now.
    const bool from_server = newest.path.isEmpty();
    if (from_server)
        client->begin(entry);
    else
        client->resume(newest);
    if (!boxes().ask_yes_no(QStringLiteral("Resume Exam"), text)) {
        client->discard(entry.exam_token);
        _centre_sitting(entry, /*take=*/true, /*finished=*/true);
        return false;
    }
    const auto held = elsewhere.find(entry.exam_token);
    if (held != elsewhere.end() &&
        !_centre_take_over(entry, held->second.first, held->second.second)) {
        if (from_server)
            client->discard(entry.exam_token);
        return false;
    }

    SittingStart start{entry.exam_key, entry.mode, entry.questions};
    start.attempt_number = entry.attempt_number;
    start.answers = entry.answers;
    start.flagged = std::set<int>(entry.flagged.begin(), entry.flagged.end());
    start.question_index = entry.current_index;
    start.real_exam_general_subjects = entry.real_exam_general_subjects;
    start.real_exam_profession_subject = entry.real_exam_profession_subject;
    entry.written_at = now();
    _journal_state->resume_seconds = entry.time_left;
    // The sitting goes on in the file it was resumed from.
    _journal_state->start(*this, std::move(entry));
    _begin_sitting(std::move(start));
    return true;
}

}  // namespace quelvo
