// The centre edition's line on the portal's screens: whether the centre server has every
// record of this PC, read from the sync worker's status without ever waiting for it.

#include "centre/centre_rows.h"
#include "centre/centre_sync.h"
#include "portal/student_portal.h"
#include "portal/subject_selection_screen.h"
#include "portal/theme.h"
#include "records/journal_client.h"
#include "records/sitting_log.h"
#include "records/stats_store.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo {

namespace {

constexpr int STATUS_REFRESH_MS = 1000;
// The sync worker answers within its connect and statement time-outs; past this, a question
// still unanswered (a network that swallows packets) is given up on, and the login offers
// what this PC has.
constexpr int SITTINGS_GIVE_UP_MS = 10000;
constexpr int MODAL_RETRY_MS = 500;
constexpr int OFFER_TRIES = 10;

}  // namespace

// The question of a login to the server about the student's sittings, and its answer until
// the offer uses it.
struct CentreSittingsAsk {
    QString student;
    std::uint64_t asked = 0;  // the question in flight; 0: none
    std::uint64_t last = 0;
    bool answered = false;  // `sittings` is the answer for `student`, not used yet
    std::optional<std::vector<ServerSitting>> sittings;
};

QString QUELVO_PRO::_centre_status_line() {
    CentreSync* sync = _centre_sync();
    return sync ? centre_status_text(sync->status()) : QString();
}

void QUELVO_PRO::_add_centre_status(QWidget* parent, QVBoxLayout* column) {
    if (!_centre_sync())
        return;
    auto* status = new QLabel(_centre_status_line(), parent);
    status->setObjectName(QStringLiteral("centre_status"));
    status->setTextFormat(Qt::PlainText);
    status->setFont(BASE_FONT());
    status->setContentsMargins(10, 5, 10, 5);
    column->addWidget(status);
    auto* timer = new QTimer(status);
    timer->setInterval(STATUS_REFRESH_MS);
    QPointer<QLabel> label = status;
    connect(timer, &QTimer::timeout, status, [this, label] {
        if (label)
            label->setText(_centre_status_line());
    });
    timer->start();
}

std::pair<qint64, std::function<bool(QSqlDatabase&, QString*)>> QUELVO_PRO::_centre_study_rows(
    const std::vector<QuestionRecord>& rows) {
    CentreSync* sync = _centre_sync();
    if (!sync)
        return {};
    // A study sitting is not journaled: it is given its token when its records are written,
    // and the keys of its rows on the server come from it, as an attempt's do.
    const auto token = static_cast<qint64>(QRandomGenerator::global()->generate64() >> 1);
    const CentreIdentity identity{sync->settings().centre_name, sync->settings().pc_name};
    return {token, [identity, token, rows](QSqlDatabase& connection, QString* why) {
                return queue_record_rows(connection, identity, token, rows, why);
            }};
}

void QUELVO_PRO::_centre_sitting(const JournalEntry& entry, bool take, bool finished) {
    if (CentreSync* sync = _centre_sync())
        sync->post_sitting({entry, take, finished});
}

bool QUELVO_PRO::_centre_merge_sittings(
    std::vector<SittingFile>& unfinished,
    std::map<qint64, std::pair<QString, QDateTime>>& elsewhere) {
    CentreSync* sync = _centre_sync();
    if (!sync)
        return true;
    // The student's attempts on other PCs, for their history here.
    sync->follow_student(StatsStore::student_key(student_name));
    if (!_centre_ask)
        _centre_ask = std::make_shared<CentreSittingsAsk>();
    CentreSittingsAsk& ask = *_centre_ask;
    if (ask.answered && ask.student == student_name) {
        ask.answered = false;
        const auto on_server = std::move(ask.sittings);
        ask.sittings.reset();
        if (on_server)
            _centre_join_sittings(*on_server, unfinished, elsewhere);
        return true;
    }
    const CentreStatus::State state = sync->status().state;
    if (state == CentreStatus::State::Offline || state == CentreStatus::State::Refused)
        return true;  // a server out of reach is not waited for
    if (!ask.asked || ask.student != student_name)
        _centre_ask_sittings();
    return false;
}

void QUELVO_PRO::_centre_ask_sittings() {
    CentreSittingsAsk& ask = *_centre_ask;
    ask.student = student_name;
    ask.answered = false;
    ask.sittings.reset();
    const std::uint64_t id = ask.asked = ++ask.last;
    const auto came = [this, id](std::optional<std::vector<ServerSitting>> sittings) {
        if (!_centre_ask || _centre_ask->asked != id)
            return;  // given up on, or a later login's question is in flight
        _centre_ask->asked = 0;
        _centre_ask->answered = true;
        _centre_ask->sittings = std::move(sittings);
        _centre_offer_sittings(OFFER_TRIES);
    };
    // Answered on the worker's thread; the portal outlives the worker (~JournalState).
    _centre_sync()->ask_open_sittings(student_name, [this, came](auto sittings) {
        QMetaObject::invokeMethod(
            this, [came, sittings = std::move(sittings)]() mutable { came(std::move(sittings)); },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(SITTINGS_GIVE_UP_MS, this, [came] { came(std::nullopt); });
}

void QUELVO_PRO::_centre_offer_sittings(int tries) {
    if (!_centre_ask || !_centre_ask->answered)
        return;
    // Offered where the login would have offered them: on the subject selection, with no
    // exam going on. A box open (the walkthrough's offer) is waited for, and so is the subject
    // selection while it is being shown; used or not, the answer was this login's.
    const bool this_login = student_name == _centre_ask->student && !_journal_live();
    const bool modal = QApplication::activeModalWidget() != nullptr;
    const QWidget* selection = subject_selection_screen();
    const bool shown = selection && selection->isVisible();
    if (this_login && (modal || (!shown && tries > 0))) {
        QTimer::singleShot(MODAL_RETRY_MS, this, [this, next = modal ? tries : tries - 1] {
            _centre_offer_sittings(next);
        });
        return;
    }
    if (this_login && shown)
        _journal_offer_moved_sittings();
    _centre_ask->answered = false;
    _centre_ask->sittings.reset();
}

void QUELVO_PRO::_centre_join_sittings(const std::vector<ServerSitting>& on_server,
                                       std::vector<SittingFile>& unfinished,
                                       std::map<qint64, std::pair<QString, QDateTime>>& elsewhere) {
    CentreSync* sync = _centre_sync();
    const QString this_pc = sync->settings().pc_name;
    for (const ServerSitting& sitting : on_server) {
        auto local = std::find_if(unfinished.begin(), unfinished.end(), [&](const SittingFile& f) {
            return f.entry.exam_token == sitting.entry.exam_token;
        });
        if (sitting.finished) {
            // Submitted or given up on another PC while this one was off: not to be resumed.
            if (local != unfinished.end()) {
                _journal_client()->resume(*local);
                _journal_client()->discard(local->entry.exam_token);
                console_(QStringLiteral("[INFO] The %1 exam of %2 was finished on %3; its "
                                        "sitting file here is removed")
                             .arg(local->entry.exam_key, local->entry.student, sitting.pc));
                unfinished.erase(local);
            }
            continue;
        }
        if (sitting.entry.submitting)
            continue;
        if (local == unfinished.end()) {
            SittingFile file;  // no path: only the server holds it
            file.entry = sitting.entry;
            unfinished.push_back(std::move(file));
        } else if (sitting.entry.written_at > local->entry.written_at) {
            // Answered further on another PC since this one wrote its file.
            local->entry.answers = sitting.entry.answers;
            local->entry.current_index = sitting.entry.current_index;
            local->entry.time_left = sitting.entry.time_left;
            local->entry.written_at = sitting.entry.written_at;
        }
        if (sitting.pc != this_pc)
            elsewhere[sitting.entry.exam_token] = {sitting.pc, sitting.since};
    }
    std::stable_sort(unfinished.begin(), unfinished.end(),
                     [](const SittingFile& a, const SittingFile& b) {
                         return a.entry.written_at > b.entry.written_at;
                     });
}

bool QUELVO_PRO::_centre_take_over(const JournalEntry& entry, const QString& pc,
                                   const QDateTime& since) {
    return boxes().ask_yes_no(
        QStringLiteral("Exam Open on Another PC"),
        QStringLiteral("Your %1 exam is open on %2 since %3.\n"
                       "Do you want to take it over on this PC? It then cannot go on there.")
            .arg(entry.exam_key, pc.isEmpty() ? QStringLiteral("another PC") : pc,
                 QLocale::c().toString(since, QStringLiteral("d MMM yyyy, HH:mm"))));
}

void QUELVO_PRO::_centre_check_moved() {
    CentreSync* sync = _centre_sync();
    const JournalEntry* live = _journal_live();
    if (!sync || !live)
        return;
    const std::optional<QString> pc = sync->sitting_moved(live->exam_token);
    if (!pc)
        return;
    const qint64 token = live->exam_token;
    const QString key = live->exam_key;
    // Out of the handler of the answer or move that found it: the screen is switched.
    QTimer::singleShot(0, this, [this, token, key, where = *pc] {
        const JournalEntry* now_live = _journal_live();
        if (!now_live || now_live->exam_token != token)
            return;
        _stop_exam_clock();
        _journal_drop_live();
        boxes().warning(QStringLiteral("Exam Moved"),
                        QStringLiteral("Your %1 exam was taken over on %2 and goes on there. "
                                       "It cannot go on on this PC.")
                            .arg(key, where.isEmpty() ? QStringLiteral("another PC") : where));
        show_subject_selection();
    });
}

}  // namespace quelvo
