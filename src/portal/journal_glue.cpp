// The portal's side of the exam journal: the exam in progress is written to
// quelvo_progress.db after every recorded answer, every move and every 15 s of the clock, and
// offered for resuming after the next login.

#include "portal/student_portal.h"

#include "bank/bank_loader.h"
#include "exam/exam_keys.h"
#include "records/journal_client.h"
#include "records/journal_recovery.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace quelvo {

namespace {

constexpr int CLOCK_WRITE_MS = 15000;

QString format_time_left(int seconds) {
    seconds = std::max(0, seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

struct QUELVO_PRO::JournalState {
    QUELVO_PRO* portal = nullptr;
    LineSink sink;
    std::unique_ptr<ProgressWorker> worker;
    std::unique_ptr<JournalClient> client;  // destroyed before the worker it posts to
    std::optional<JournalEntry> live;       // the sitting being written, if any
    std::optional<qint64> submitting;       // the sitting being recorded, until it is removed
    std::optional<int> resume_seconds;      // the time left the next countdown starts from
    QPointer<QTimer> clock_writes;

    ~JournalState() {
        if (clock_writes)
            clock_writes->stop();
        // The app is closing (the main window was closed): the sitting keeps its last state.
        // (The controller's destructor ends the journal first, while its fields still exist.)
        if (live && portal && client->available())
            write(*portal, ProgressDb::Durability::Full);
        client.reset();
        worker.reset();
    }

    // Hands the sitting's answers, question and time left to the database's thread.
    void write(QUELVO_PRO& portal, ProgressDb::Durability durability) {
        if (!live || !portal.current_subject || *portal.current_subject != live->exam_key)
            return;
        const auto a = portal.answers.find(live->exam_key);
        if (a != portal.answers.end()) {
            live->answers = a->second;
            live->answers.resize(live->questions.size());
        }
        live->current_index = portal.current_question_index;
        if (const auto left = portal._exam_time_left())
            live->time_left = std::max(0, *left);
        live->written_at = portal.now();
        if (client->available())
            client->update(live->progress(), durability);
    }

    void start(QUELVO_PRO& portal, JournalEntry entry) {
        client->begin(entry);
        live = std::move(entry);
        if (!clock_writes) {
            auto* timer = new QTimer(&portal);
            timer->setInterval(CLOCK_WRITE_MS);
            QObject::connect(timer, &QTimer::timeout, &portal, [&portal] {
                if (portal._journal_state)
                    portal._journal_state->write(portal, ProgressDb::Durability::Normal);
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
};

void QUELVO_PRO::JournalStateDeleter::operator()(JournalState* state) const {
    delete state;
}

ProgressWorker* QUELVO_PRO::_progress_worker() {
    _journal_client();
    return _journal_state->worker->available() ? _journal_state->worker.get() : nullptr;
}

JournalClient* QUELVO_PRO::_journal_client() {
    if (!_journal_state) {
        _journal_state.reset(new JournalState);
        JournalState& state = *_journal_state;
        state.portal = this;
        // The lines come from the database's thread as well: one at a time.
        state.sink = [console = console_,
                      mutex = std::make_shared<std::mutex>()](const QString& line) {
            std::lock_guard lock(*mutex);
            console(line);
        };
        state.worker = std::make_unique<ProgressWorker>(
            stats_dir(), [clock = clock_] { return clock(); }, state.sink);
        state.client = std::make_unique<JournalClient>(*state.worker, state.sink);
    }
    return _journal_state->client->available() ? _journal_state->client.get() : nullptr;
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
    return current_mode == MODE_REAL ? REAL_EXAM_SECONDS : EXAM_SECONDS;
}

void QUELVO_PRO::_journal_changed() {
    if (_journal_state)
        _journal_state->write(*this, ProgressDb::Durability::Full);
}

void QUELVO_PRO::_journal_exam_shown() {
    if (_exam_submitted)
        return;
    if (_journal_state && _journal_state->live) {
        _journal_changed();
        return;
    }
    if (!current_subject || !_journal_client())
        return;
    const auto q = questions.find(*current_subject);
    if (q == questions.end() || q->second.empty())
        return;
    JournalEntry entry;
    entry.student = student_name;
    entry.exam_token = static_cast<qint64>(QRandomGenerator::global()->generate64() >> 1);
    entry.exam_key = *current_subject;
    entry.mode = current_mode.isEmpty() ? MODE_PRACTICE : current_mode;
    entry.questions = q->second;
    const auto a = answers.find(*current_subject);
    entry.answers = a != answers.end() ? a->second : std::vector<QString>();
    entry.answers.resize(entry.questions.size());
    entry.current_index = current_question_index;
    entry.attempt_number = std::max(1, current_attempt_number);
    const std::optional<int> left = _exam_time_left();
    entry.time_left = left ? *left : _exam_start_seconds();
    if (entry.mode == MODE_REAL) {
        entry.real_exam_general_subjects = real_exam_general_subjects;
        entry.real_exam_profession_subject = real_exam_profession_subject;
    }
    entry.written_at = now();
    _journal_state->start(*this, std::move(entry));
}

void QUELVO_PRO::_journal_submitting(int recorded_attempts) {
    if (!_journal_state || !_journal_state->live)
        return;
    JournalState& state = *_journal_state;
    // The newest answers and clock first, then the mark, on disk before the statistics write.
    state.write(*this, ProgressDb::Durability::Full);
    if (JournalClient* client = _journal_client())
        client->mark_submitting(state.live->student, state.live->exam_token, recorded_attempts,
                                now());
    state.submitting = state.live->exam_token;
    state.end_live();
}

void QUELVO_PRO::_journal_submitted() {
    if (!_journal_state || !_journal_state->submitting)
        return;
    if (JournalClient* client = _journal_client())
        client->remove(student_name, *_journal_state->submitting);
    _journal_state->submitting.reset();
}

void QUELVO_PRO::_journal_abandon() {
    JournalClient* client = _journal_client();
    _journal_state->end_live();
    _journal_state->submitting.reset();
    if (client)
        client->remove(student_name);
}

bool QUELVO_PRO::_journal_offer_resume() {
    JournalClient* client = _journal_client();
    if (!client)
        return false;
    std::optional<JournalEntry> entry = client->load(student_name);
    if (!entry)
        return false;
    if (entry->submitting) {
        // The app stopped between the statistics write and the removal of the row: a sitting
        // the statistics already hold is over; one they do not hold is still unfinished.
        _ensure_stats_loaded();
        if (sitting_recorded(_get_student_stats_node(), *entry)) {
            client->remove(entry->student, entry->exam_token);
            _journal_state->sink(
                QStringLiteral("[INFO] The %1 exam of %2 was already recorded; its journal entry "
                               "is removed")
                    .arg(entry->exam_key, entry->student));
            return false;
        }
        entry->submitting = false;
        entry->recorded_attempts = 0;
    }
    const QString text =
        QStringLiteral(
            "%1, you have an unfinished %2 exam (%3 of %4 answered, %5 left).\n"
            "Do you want to continue it?")
            // One pass: a "%3" typed in a name stays as typed.
            .arg(student_name, entry->exam_key, QString::number(entry->answered()),
                 QString::number(entry->questions.size()), format_time_left(entry->time_left));
    if (!boxes().ask_yes_no(QStringLiteral("Resume Exam"), text)) {
        client->remove(entry->student, entry->exam_token);
        return false;
    }

    const QString key = entry->exam_key;
    current_subject = key;
    current_exam_key = key;
    current_mode = entry->mode;
    questions[key] = entry->questions;
    answers[key] = entry->answers;
    current_question_index = entry->current_index;
    current_attempt_number = entry->attempt_number;
    if (entry->mode == MODE_REAL) {
        real_exam_general_subjects = entry->real_exam_general_subjects;
        real_exam_profession_subject = entry->real_exam_profession_subject;
    }
    entry->written_at = now();
    _journal_state->resume_seconds = entry->time_left;
    // Written again whole: a sitting offered after an interrupted submission loses its mark.
    _journal_state->start(*this, std::move(*entry));
    show_exam_window();
    return true;
}

}  // namespace quelvo
