/*
 * Sends this PC's exam data to the centre server from one worker thread and brings back what is
 * known of other PCs. Callers leave work in members guarded by mutex_ (sittings_, lookups_,
 * histories_) and wake the worker. loop() takes it up in rounds: answer lookups, open the local
 * database, connect, send sittings, send one outbox batch, refresh histories. Results come back
 * through status_, moved_, the histories and callbacks on the worker's thread. Shared data is
 * swapped or copied out under the lock and database work is done without it, so that a slow server
 * does not hold up callers.
 */
#include "centre/centre_sync.h"

#include "centre/centre_rows.h"
#include "centre/server_connection.h"
#include "centre/server_history.h"
#include "centre/server_schema.h"
#include "records/centre_outbox.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace quelvo {

QString centre_status_text(const CentreStatus& status) {
    // Gives "1 record waiting" for 1 and "12 records waiting" for 12; zero is worded as "0 records
    // waiting", which only the Refused text shows.
    const QString waiting = status.waiting == 1
                                ? QStringLiteral("1 record waiting")
                                : QStringLiteral("%1 records waiting").arg(status.waiting);
    switch (status.state) {
        case CentreStatus::State::Connecting:
            return QStringLiteral("Centre server: connecting…");
        case CentreStatus::State::Online:
            return status.waiting == 0 ? QStringLiteral("Centre server: up to date")
                                       : QStringLiteral("Centre server: sending — %1").arg(waiting);
        case CentreStatus::State::Offline:
            return status.waiting == 0 ? QStringLiteral("Centre server: offline")
                                       : QStringLiteral("Centre server: offline — %1").arg(waiting);
        case CentreStatus::State::Refused:
            return QStringLiteral("Centre server: not used — %1 kept on this PC").arg(waiting);
    }
    return {};
}

CentreSync::CentreSync(CentreSettings settings, QString local_folder, LineSink sink)
    : settings_(std::move(settings)),
      folder_(std::move(local_folder)),
      // Without a sink its lines are dropped, here and in the local database it opens.
      sink_(sink ? std::move(sink) : LineSink([](const QString&) {})) {
    // Started in the body, when the other members exist: loop() uses the mutex, the conditions and
    // the status from its first step.
    thread_ = std::thread([this] { loop(); });
}

CentreSync::~CentreSync() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a worker between testing its condition and falling asleep
        // cannot miss it. The join then waits for the worker's current step, so the object must
        // not be destroyed from a callback on that thread.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CentreSync::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

CentreStatus CentreSync::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

bool CentreSync::wait_sent(int timeout_ms) {
    std::unique_lock lock(mutex_);
    // An unhandled wake counts as not sent, because status_ may still describe the outbox as it
    // was before the new rows. set_status signals changed_ after each update, which has this
    // tested again.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] {
        return status_.state == CentreStatus::State::Online && status_.waiting == 0 && !woken_;
    });
}

void CentreSync::post_sitting(SittingPush push) {
    {
        std::lock_guard lock(mutex_);
        auto it = sittings_.find(push.entry.exam_token);
        // The newest answers replace the waiting push, but its take and finished flags are carried
        // over. A push with take followed by one without, both before the worker's next round,
        // goes out once, with the later answers and take still set.
        if (it != sittings_.end()) {
            push.take |= it->second.take;
            push.finished |= it->second.finished;
            it->second = std::move(push);
        } else {
            sittings_.emplace(push.entry.exam_token, std::move(push));
        }
        woken_ = true;
    }
    wake_.notify_all();
}

// Nothing means that no write to this sitting has been refused as moved; an empty string means
// that it moved but the holder's PC could not be read.
std::optional<QString> CentreSync::sitting_moved(qint64 token) const {
    std::lock_guard lock(mutex_);
    const auto it = moved_.find(token);
    return it == moved_.end() ? std::nullopt : std::optional<QString>(it->second);
}

void CentreSync::set_moved_observer(std::function<void(qint64)> observer) {
    std::lock_guard lock(mutex_);
    moved_observer_ = std::move(observer);
}

void CentreSync::ask_open_sittings(const QString& student, SittingsAnswer answer) {
    {
        std::lock_guard lock(mutex_);
        lookups_.push_back({student, std::move(answer)});
        woken_ = true;
    }
    wake_.notify_all();
}

void CentreSync::answer_lookups(ServerConnection* server, bool last) {
    std::deque<Lookup> lookups;
    {
        std::lock_guard lock(mutex_);
        // A worker that has just started is given its first try to connect.
        if (!server && !last && status_.state == CentreStatus::State::Connecting) {
            // The flag was cleared at the start of the round, so it is set again for waiting
            // questions; otherwise the pause after the first try would delay their answers.
            woken_ = !lookups_.empty();  // answered right after that try
            return;
        }
        // Taken out under the lock and answered without it: an answer may call back into this
        // object, and mutex_ cannot be locked twice by one thread.
        lookups.swap(lookups_);
    }
    for (Lookup& lookup : lookups) {
        if (!server || !server->is_open()) {
            lookup.answer(std::nullopt);
            continue;
        }
        // A server that does not answer (a table held by a long transaction) is given up on
        // in bounded time: the login then offers what this PC has.
        QSqlQuery limit(server->database());
        // The limit belongs to the server session, which the sending of records shares, so it is
        // set back to 0 (no limit) right after the lookup. Otherwise a slow write would be cut off
        // after 3000 ms as well.
        limit.exec(QStringLiteral("SET statement_timeout = %1").arg(LOOKUP_TIMEOUT_MS));
        QString why;
        auto sittings = open_sittings_of(server->database(), lookup.student, &why);
        limit.exec(QStringLiteral("SET statement_timeout = 0"));
        lookup.answer(std::move(sittings));
    }
}

void CentreSync::follow_student(const QString& student) {
    {
        std::lock_guard lock(mutex_);
        // Creates the entry on the first login; a later login keeps the attempts already known and
        // only makes a new fetch due. Entries are not removed, so a student is followed until this
        // object goes.
        History& history = histories_[student];
        history.next_fetch = {};  // read again at each login
        woken_ = true;
    }
    wake_.notify_all();
}

std::vector<OtherPcAttempt> CentreSync::other_pc_attempts(const QString& student) const {
    std::lock_guard lock(mutex_);
    const auto it = histories_.find(student);
    return it == histories_.end() ? std::vector<OtherPcAttempt>() : it->second.attempts;
}

void CentreSync::load_histories(ProgressDb& local) {
    std::vector<QString> students;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [student, history] : histories_) {
            if (!history.loaded)
                students.push_back(student);
        }
    }
    for (const QString& student : students) {
        auto kept = kept_other_pc_attempts(local, student);
        std::lock_guard lock(mutex_);
        History& history = histories_[student];
        // Set even when the copy could not be read, so the local copy is tried once per student
        // and not in each round.
        history.loaded = true;
        // A student followed between load_histories and fetch_histories of one round gets the
        // server's list first; the older local copy must not replace it in the next round.
        if (kept && history.attempts.empty())
            history.attempts = std::move(*kept);
    }
}

void CentreSync::fetch_histories(ProgressDb& local, ServerConnection& server) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<QString> students;
    {
        std::lock_guard lock(mutex_);
        for (auto& [student, history] : histories_) {
            if (history.next_fetch <= now) {
                students.push_back(student);
                // The next look is booked before the query, 30000 ms from the start of this call.
                // A failed query resets it below, so that the student is due again in the next
                // round.
                history.next_fetch = now + std::chrono::milliseconds(HISTORY_LOOK_MS);
            }
        }
    }
    for (const QString& student : students) {
        QString why;
        auto fetched = attempts_elsewhere(server.database(), student, settings_.pc_name, &why);
        if (!fetched) {
            std::lock_guard lock(mutex_);
            histories_[student].next_fetch = {};  // tried again with the next round
            continue;
        }
        // Kept here first, so that the next start has them before the server answers.
        if (!keep_other_pc_attempts(local, student, *fetched) && sink_)
            sink_(QStringLiteral("[WARN] The attempts of %1 on other PCs are not kept on this "
                                 "PC (%2)")
                      .arg(student, local.last_error()));
        std::lock_guard lock(mutex_);
        histories_[student].attempts = std::move(*fetched);
    }
}

// Writes the waiting sittings one by one. False means that a write failed and the caller should
// drop the connection; a moved sitting is a normal outcome and the rest are still written.
bool CentreSync::send_sittings(ServerConnection& server, QString* why) {
    std::map<qint64, SittingPush> sittings;
    {
        std::lock_guard lock(mutex_);
        sittings.swap(sittings_);
    }
    for (auto it = sittings.begin(); it != sittings.end(); ++it) {
        const SittingPush& push = it->second;
        const SittingWrite outcome = write_sitting(
            server.database(), holder_, settings_.centre_name, settings_.pc_name, push, why);
        if (outcome == SittingWrite::Failed) {
            // Kept for the next try, unless a newer push came meanwhile.
            std::lock_guard lock(mutex_);
            for (auto rest = it; rest != sittings.end(); ++rest) {
                // Starts from the sitting that failed, as those before it are done with.
                // try_emplace leaves a push posted in the meantime in place, and an unsent take is
                // added to it.
                auto [place, fresh] = sittings_.try_emplace(rest->first, rest->second);
                if (!fresh)
                    place->second.take |= rest->second.take;
            }
            return false;
        }
        if (outcome == SittingWrite::Moved) {
            const QString pc =
                sitting_holder_pc(server.database(), push.entry.student, push.entry.exam_token)
                    .value_or(QString());
            std::function<void(qint64)> observer;
            {
                std::lock_guard lock(mutex_);
                // Recorded before the observer runs, so that sitting_moved() already gives the PC
                // when it is called from there. The observer is copied and called outside the lock
                // for the same reason as the lookups' answers.
                moved_[push.entry.exam_token] = pc;
                observer = moved_observer_;
            }
            if (observer)
                observer(push.entry.exam_token);
        }
    }
    return true;
}

// Without `waiting` the last known count stays, for callers that cannot count the outbox at that
// point.
void CentreSync::set_status(CentreStatus::State state, std::optional<qint64> waiting) {
    {
        std::lock_guard lock(mutex_);
        status_.state = state;
        if (waiting)
            status_.waiting = *waiting;
    }
    changed_.notify_all();
}

void CentreSync::pause(int ms) {
    std::unique_lock lock(mutex_);
    // Returns at once when a wake came during the round, since woken_ is cleared only at the start
    // of the next one.
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_ || woken_; });
}

// True only when the server is open and its schema step equals the one this program knows.
// `warned` keeps an outage to one line over many tries; the caller resets it once a connection
// succeeds.
bool CentreSync::connect_server(ServerConnection& server, bool& warned) {
    QString why;
    if (!server.open(&why)) {
        if (!warned && sink_)
            sink_(QStringLiteral("[WARN] The centre server (%1) cannot be reached: %2 — records "
                                 "are kept on this PC and sent when it is back")
                      .arg(settings_.describe(), why));
        warned = true;
        return false;
    }
    const std::optional<int> version = server_schema_version(server.database(), &why);
    if (version && *version == server_schema_known())
        return true;
    // The server answered but cannot be used as it is. Closing makes is_open() false, so that a
    // later round connects and reads the step again.
    server.close();
    if (!version) {
        if (!warned && sink_)
            sink_(QStringLiteral("[WARN] The centre server (%1) cannot be read: %2 — records are "
                                 "kept on this PC and sent when it is back")
                      .arg(settings_.describe(), one_line(why)));
        warned = true;
        return false;
    }
    if (*version > server_schema_known()) {
        if (sink_)
            sink_(QStringLiteral("[ERROR] The centre server (%1) has schema step %2, newer than "
                                 "this version of QUELVO PRO knows (%3): nothing is written to "
                                 "it, records are kept on this PC")
                      .arg(settings_.describe())
                      .arg(*version)
                      .arg(server_schema_known()));
        // Unlike an older schema, a newer one is not tried again: loop() makes no connection while
        // the state is Refused.
        set_status(CentreStatus::State::Refused);
        return false;
    }
    if (!warned && sink_)
        sink_(QStringLiteral("[WARN] The centre server (%1) is not set up for QUELVO PRO "
                             "(schema step %2 of %3; run quelvo-centre init). Records are kept "
                             "on this PC and sent when it is")
                  .arg(settings_.describe())
                  .arg(*version)
                  .arg(server_schema_known()));
    warned = true;
    return false;
}

// Sends at most BATCH_ROWS rows in one server transaction and removes them here only after the
// commit. With 1200 rows waiting the batches are 500, 500 and 200; the count left after the first
// is 700, so loop() goes on without a pause. Kinds outside OUTBOX_KINDS are neither sent nor
// counted.
bool CentreSync::send_batch(ProgressDb& local, ServerConnection& server, QString* why) {
    const auto rows = read_outbox(local, BATCH_ROWS, OUTBOX_KINDS);
    if (!rows) {
        *why = local.last_error();
        return true;  // the local database is busy: the server is not at fault
    }
    if (rows->empty()) {
        set_status(CentreStatus::State::Online, 0);
        return true;
    }
    QSqlDatabase& db = server.database();
    ServerWriter writer(db, settings_.pc_name);
    bool ok = db.transaction() && writer.prepare(why);
    std::vector<qint64> sent;
    for (const OutboxRow& row : *rows) {
        if (!ok)
            break;
        ok = writer.write(row, why);
        // A row whose write failed is listed too, but the list is used only after a commit.
        sent.push_back(row.id);
    }
    if (ok && !db.commit()) {
        ok = false;
        *why = db.lastError().text();
    }
    if (!ok) {
        // When the transaction could not be started, no writer step ran to fill in a reason, so
        // the connection's own error is used.
        if (why->isEmpty())
            *why = db.lastError().text();
        // Not rolled back here: the caller closes the connection, which ends the transaction
        // on the server, and a rollback on a connection the server dropped only makes the
        // driver complain on standard error.
        return false;
    }
    // A crash here sends the rows again: the server keeps each key once.
    remove_outbox(local, sent);
    set_status(CentreStatus::State::Online, outbox_count(local, OUTBOX_KINDS));
    return true;
}

void CentreSync::loop() {
    // Made on the worker's thread because a Qt SQL connection may only be used by the thread that
    // created it.
    ProgressDb local(
        folder_, [] { return QDateTime::currentDateTime(); }, sink_);
    {
        ServerConnection server(settings_, sink_);
        bool warned = false;
        bool was_down = false;
        int pause_ms = FIRST_PAUSE_MS;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
                // Cleared before the round reads any work: a wake from here on stays set and cuts
                // the next pause short.
                woken_ = false;
            }
            answer_lookups(server.is_open() ? &server : nullptr);
            if (!local.is_open() && !local.open()) {
                // A database held elsewhere is tried again after a pause of up to 5 seconds; any
                // other failure leaves the worker asleep until the destructor stops it.
                if (!local.held_elsewhere()) {
                    // Opening has said why there is no database: there is nothing to send.
                    set_status(CentreStatus::State::Offline);
                    std::unique_lock lock(mutex_);
                    wake_.wait(lock, [this] { return stopping_; });
                    break;
                }
                pause(LONGEST_PAUSE_MS);
                continue;
            }
            load_histories(local);
            if (status().state == CentreStatus::State::Refused) {
                // Only the number of waiting rows is brought up to date, as new records still
                // gather in the outbox.
                set_status(CentreStatus::State::Refused, outbox_count(local, OUTBOX_KINDS));
                pause(LONGEST_PAUSE_MS);
                continue;
            }
            if (!server.is_open()) {
                if (!connect_server(server, warned)) {
                    // connect_server may just have set Refused; writing Offline over it would
                    // start the tries again.
                    if (status().state != CentreStatus::State::Refused)
                        set_status(CentreStatus::State::Offline, outbox_count(local, OUTBOX_KINDS));
                    was_down = true;
                    pause(pause_ms);
                    // Doubles up to the limit: 250, 500, 1000, 2000, 4000, then 5000 ms. A wake
                    // ends a pause early but does not reset the length.
                    pause_ms = std::min(pause_ms * 2, LONGEST_PAUSE_MS);
                    continue;
                }
                if (was_down && warned && sink_)
                    sink_(QStringLiteral("[INFO] The centre server (%1) is reached again; the "
                                         "records kept on this PC are sent")
                              .arg(settings_.describe()));
                warned = false;
                was_down = false;
                pause_ms = FIRST_PAUSE_MS;
            }
            QString why;
            // Sittings go first, and after a failure there the batch is not tried on the same
            // connection. Closing it ends any transaction send_batch left open, so its rows stay
            // in the outbox and are sent again.
            if (!send_sittings(server, &why) || !send_batch(local, server, &why)) {
                server.close();
                if (!warned && sink_)
                    sink_(QStringLiteral("[WARN] The centre server (%1) stopped taking records: "
                                         "%2 — they are kept on this PC and sent when it is back")
                              .arg(settings_.describe(), one_line(why)));
                warned = true;
                was_down = true;
                set_status(CentreStatus::State::Offline, outbox_count(local, OUTBOX_KINDS));
                pause(pause_ms);
                pause_ms = std::min(pause_ms * 2, LONGEST_PAUSE_MS);
                continue;
            }
            fetch_histories(local, server);
            // Rows still waiting mean that the batch was full or new ones came in, so the next
            // round starts at once.
            const CentreStatus now = status();
            if (now.waiting == 0)
                pause(IDLE_LOOK_MS);
        }
        // Questions still waiting get an empty answer before the thread ends, even if no
        // connection was ever tried.
        answer_lookups(nullptr, /*last=*/true);
    }
}

}  // namespace quelvo
