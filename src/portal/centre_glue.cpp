// The centre edition's line on the portal's screens: whether the centre server has every
// record of this PC, read from the sync worker's status without ever waiting for it.

#include "centre/centre_sync.h"
#include "portal/student_portal.h"
#include "portal/theme.h"
#include "records/journal_client.h"
#include "records/sitting_log.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo {

namespace {

constexpr int STATUS_REFRESH_MS = 1000;
// How long a login waits for the server's sittings of the student; a server that is not
// reached now is not waited for at all.
constexpr int SITTINGS_WAIT_MS = 2000;

}  // namespace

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

void QUELVO_PRO::_centre_sitting(const JournalEntry& entry, bool take, bool finished) {
    if (CentreSync* sync = _centre_sync())
        sync->post_sitting({entry, take, finished});
}

void QUELVO_PRO::_centre_merge_sittings(
    std::vector<SittingFile>& unfinished,
    std::map<qint64, std::pair<QString, QDateTime>>& elsewhere) {
    CentreSync* sync = _centre_sync();
    if (!sync)
        return;
    const auto on_server = sync->open_sittings(student_name, SITTINGS_WAIT_MS);
    if (!on_server)
        return;
    const QString this_pc = sync->settings().pc_name;
    for (const ServerSitting& sitting : *on_server) {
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
        sitting_._exam_deadline_ms.reset();
        remaining.reset();
        if (timer_id) {
            timer_id->stop();
            timer_id->deleteLater();
        }
        timer_id.clear();
        _journal_drop_live();
        boxes().warning(QStringLiteral("Exam Moved"),
                        QStringLiteral("Your %1 exam was taken over on %2 and goes on there. "
                                       "It cannot go on on this PC.")
                            .arg(key, where.isEmpty() ? QStringLiteral("another PC") : where));
        show_subject_selection();
    });
}

}  // namespace quelvo
