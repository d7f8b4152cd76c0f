#pragma once

// One QPSQL connection to the centre server, used only on the thread that made it. The
// password is never ours to hold: libpq reads it from its password file or service file.

#include "centre/centre_settings.h"

#include <QSqlDatabase>
#include <QString>

namespace quelvo {

class ServerConnection {
  public:
    static constexpr int CONNECT_TIMEOUT_S = 5;

    // From the centre settings (the app), or from a libpq connection string (the
    // administrator's tool): "host=... port=... dbname=... user=...".
    explicit ServerConnection(const CentreSettings& settings);
    explicit ServerConnection(const QString& conninfo);
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects; false with a one-line reason (no secret in it) in `why`.
    bool open(QString* why);
    void close();
    bool is_open() const;
    QSqlDatabase& database() { return database_; }

  private:
    QString name_;
    QSqlDatabase database_;
};

// libpq's message as one line: its lines joined, without the driver's prefix.
QString one_line(const QString& text);

}  // namespace quelvo
