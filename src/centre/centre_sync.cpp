#include "centre/centre_sync.h"

#include "centre/centre_rows.h"
#include "centre/server_connection.h"
#include "centre/server_schema.h"
#include "records/centre_outbox.h"

#include <QDateTime>
#include <QSqlError>

#include <algorithm>

namespace quelvo {

QString centre_status_text(const CentreStatus& status) {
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
    : settings_(std::move(settings)), folder_(std::move(local_folder)), sink_(std::move(sink)) {
    thread_ = std::thread([this] { loop(); });
}

CentreSync::~CentreSync() {
    {
        std::lock_guard lock(mutex_);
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
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] {
        return status_.state == CentreStatus::State::Online && status_.waiting == 0 && !woken_;
    });
}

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
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_ || woken_; });
}

bool CentreSync::connect_server(ServerConnection& server, bool& warned) {
    QString why;
    if (!server.open(&why)) {
        if (!warned && sink_)
            sink_(QStringLiteral("[WARN] The centre server (%1) cannot be reached: %2. Records "
                                 "are kept on this PC and sent when it is back")
                      .arg(settings_.describe(), why));
        warned = true;
        return false;
    }
    const std::optional<int> version = server_schema_version(server.database(), &why);
    if (version && *version == server_schema_known())
        return true;
    server.close();
    if (!version) {
        if (!warned && sink_)
            sink_(QStringLiteral("[WARN] The centre server (%1) cannot be read: %2. Records are "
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
    ServerWriter writer(db);
    bool ok = db.transaction() && writer.prepare(why);
    std::vector<qint64> sent;
    for (const OutboxRow& row : *rows) {
        if (!ok)
            break;
        ok = writer.write(row, why);
        sent.push_back(row.id);
    }
    if (ok && !db.commit()) {
        ok = false;
        *why = db.lastError().text();
    }
    if (!ok) {
        if (why->isEmpty())
            *why = db.lastError().text();
        db.rollback();
        return false;
    }
    // A crash here sends the rows again: the server keeps each key once.
    remove_outbox(local, sent);
    set_status(CentreStatus::State::Online, outbox_count(local, OUTBOX_KINDS));
    return true;
}

void CentreSync::loop() {
    ProgressDb local(
        folder_, [] { return QDateTime::currentDateTime(); }, sink_);
    {
        ServerConnection server(settings_);
        bool warned = false;
        bool was_down = false;
        int pause_ms = FIRST_PAUSE_MS;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
                woken_ = false;
            }
            if (!local.is_open() && !local.open()) {
                pause(LONGEST_PAUSE_MS);
                continue;
            }
            if (status().state == CentreStatus::State::Refused) {
                set_status(CentreStatus::State::Refused, outbox_count(local, OUTBOX_KINDS));
                pause(LONGEST_PAUSE_MS);
                continue;
            }
            if (!server.is_open()) {
                if (!connect_server(server, warned)) {
                    if (status().state != CentreStatus::State::Refused)
                        set_status(CentreStatus::State::Offline, outbox_count(local, OUTBOX_KINDS));
                    was_down = true;
                    pause(pause_ms);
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
            if (!send_batch(local, server, &why)) {
                server.close();
                if (!warned && sink_)
                    sink_(QStringLiteral("[WARN] The centre server (%1) stopped taking records: "
                                         "%2. They are kept on this PC and sent when it is back")
                              .arg(settings_.describe(), one_line(why)));
                warned = true;
                was_down = true;
                set_status(CentreStatus::State::Offline, outbox_count(local, OUTBOX_KINDS));
                pause(pause_ms);
                pause_ms = std::min(pause_ms * 2, LONGEST_PAUSE_MS);
                continue;
            }
            const CentreStatus now = status();
            if (now.waiting == 0)
                pause(IDLE_LOOK_MS);
        }
    }
}

}  // namespace quelvo
