#pragma once

// One QPSQL connection to the centre server, used only on the thread that made it. The
// password is never ours to hold: libpq reads it from its password file or service file.
// What the server says besides answers (a warning that it is shutting down, a notice) goes to
// our console channel as one line, not to libpq's own printing on standard error.

#include "centre/centre_settings.h"
#include "console/line_sink.h"

#include <QSqlDatabase>
#include <QString>

namespace quelvo {

class ServerConnection {
  public:
    static constexpr int CONNECT_TIMEOUT_S = 5;

    // From the centre settings (the app), or from a libpq connection string (the
    // administrator's tool): "host=... port=... dbname=... user=...".
    // `notices`: where the server's notices go (standard output when empty).
    explicit ServerConnection(const CentreSettings& settings, LineSink notices = {});
    explicit ServerConnection(const QString& conninfo, LineSink notices = {});
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects; false with a one-line reason (no secret in it) in `why`.
    bool open(QString* why);
    void close();
    bool is_open() const;
    QSqlDatabase& database() { return database_; }

  private:
    void take_notices();

    QString name_;
    QSqlDatabase database_;
    LineSink notices_;
};

// What the server says besides an answer, as libpq gives its fields.
struct ServerNotice {
    QString severity;  // not translated: "WARNING", "NOTICE", ...
    QString sqlstate;  // "57P01", ...
    QString message;
    QString detail;
};

// The notice as our console line: "[WARN] The centre server says: ..." for a warning, "[INFO]
// ..." for the rest, and for the warning that the server shuts down (SQLSTATE class 57):
// that the server went away is said by the sync's own one line.
QString notice_line(const ServerNotice& notice);

// libpq's message as one line: its lines joined, without the driver's prefix.
QString one_line(const QString& text);

}  // namespace quelvo
