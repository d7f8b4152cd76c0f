#pragma once

// The centre's sync worker: a thread of its own, with its own connections to the progress
// database and to the centre server, that sends the outbox's rows in order and removes them
// once the server has committed them. A server that cannot be reached is tried again with
// growing pauses (one [WARN] line per outage); the rows wait on this PC meanwhile. Nothing
// here is ever waited for by the event thread.

#include "centre/centre_settings.h"
#include "centre/server_sittings.h"
#include "records/other_pc_attempts.h"
#include "records/progress_db.h"

#include <QString>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace quelvo {

struct CentreStatus {
    enum class State { Connecting, Online, Offline, Refused };
    State state = State::Connecting;
    qint64 waiting = 0;  // outbox rows not yet on the server
};

// "Centre server: up to date", "Centre server: offline — 12 records waiting", ...
QString centre_status_text(const CentreStatus& status);

class CentreSync {
  public:
    static constexpr int BATCH_ROWS = 500;
    static constexpr int FIRST_PAUSE_MS = 250;
    static constexpr int LONGEST_PAUSE_MS = 5000;
    // How often an idle worker looks at the outbox without being woken.
    static constexpr int IDLE_LOOK_MS = 2000;
    // How often the attempts a followed student makes on other PCs are read again.
    static constexpr int HISTORY_LOOK_MS = 30000;

    CentreSync(CentreSettings settings, QString local_folder, LineSink sink);
    // Stops the thread; rows not yet sent stay in the outbox for the next start.
    ~CentreSync();
    CentreSync(const CentreSync&) = delete;
    CentreSync& operator=(const CentreSync&) = delete;

    // New rows are in the outbox: send them now.
    void wake();
    CentreStatus status() const;
    // Waits until the outbox is empty and sent (true) or `timeout_ms` ran out (false).
    bool wait_sent(int timeout_ms);

    // The exam in progress, for the server: the newest push of each sitting is sent (a take
    // is kept until it is sent, with the newest answers).
    void post_sitting(SittingPush push);
    // The PC the sitting moved to, once the server refused a write of this app to it.
    std::optional<QString> sitting_moved(qint64 token) const;
    // Called on the worker's thread when a sitting is found moved.
    void set_moved_observer(std::function<void(qint64 token)> observer);
    // Asks for the student's sittings on the server (open_sittings_of). `answer` is called once,
    // on the worker's thread: with nothing when the server is not reached (at once, when the
    // worker has found it out of reach; after the first try to connect, when it has just
    // started) or did not answer within LOOKUP_TIMEOUT_MS.
    using SittingsAnswer = std::function<void(std::optional<std::vector<ServerSitting>>)>;
    void ask_open_sittings(const QString& student, SittingsAnswer answer);
    static constexpr int LOOKUP_TIMEOUT_MS = 3000;
    const CentreSettings& settings() const { return settings_; }

    // The student (as filed in the statistics) has logged in here: the attempts they made on
    // other PCs are read from this PC's copy, then from the server (now and every
    // HISTORY_LOOK_MS), and the server's are kept in that copy.
    void follow_student(const QString& student);
    // What is known now of the student's attempts on other PCs; never waits.
    std::vector<OtherPcAttempt> other_pc_attempts(const QString& student) const;

  private:
    void loop();
    bool connect_server(class ServerConnection& server, bool& warned);
    bool send_batch(ProgressDb& local, class ServerConnection& server, QString* why);
    bool send_sittings(class ServerConnection& server, QString* why);
    // `last`: the worker stops, every question is answered.
    void answer_lookups(class ServerConnection* server, bool last = false);
    void load_histories(ProgressDb& local);
    void fetch_histories(ProgressDb& local, class ServerConnection& server);
    void set_status(CentreStatus::State state, std::optional<qint64> waiting = {});
    void pause(int ms);

    CentreSettings settings_;
    QString folder_;
    LineSink sink_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable changed_;
    CentreStatus status_;
    const QUuid holder_ = QUuid::createUuid();  // this app, as the holder of its sittings
    std::map<qint64, SittingPush> sittings_;    // waiting to be sent
    std::map<qint64, QString> moved_;           // refused: the PC that holds them now
    std::function<void(qint64)> moved_observer_;
    struct Lookup {
        QString student;
        SittingsAnswer answer;
    };
    std::deque<Lookup> lookups_;
    struct History {
        bool loaded = false;  // this PC's copy was read
        std::chrono::steady_clock::time_point next_fetch;
        std::vector<OtherPcAttempt> attempts;
    };
    std::map<QString, History> histories_;  // per followed student
    bool woken_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quelvo
