#pragma once

// Where the centre server is: the [centre] section of the installation's settings file
// (quelvo_pro.ini in the base folder) with the QUELVO_CENTRE_* environment variables over it.
// Without a section and without QUELVO_CENTRE_HOST the app keeps everything on this PC only.
//
// No password is read from either place: libpq finds it in its own password file (PGPASSFILE,
// ~/.pgpass, %APPDATA%\postgresql\pgpass.conf) or its service file.

#include "console/line_sink.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace quelvo {

struct CentreSettings {
    QString host;
    int port = 5432;
    QString database = QStringLiteral("quelvo");
    QString user = QStringLiteral("quelvo_app");
    QString sslmode = QStringLiteral("prefer");
    QString centre_name;
    QString pc_name;  // this PC, as the server's rows name it

    // Server, port, database and user, for log lines (never a secret).
    QString describe() const;
};

inline const QString CENTRE_SETTINGS_FILE = QStringLiteral("quelvo_pro.ini");

// The settings file of this installation.
QString centre_settings_path();

// The centre settings from `settings_file` and `environment`; nothing when neither names a
// server. A "password" key in the file is ignored with one [WARN] line; a bad port or sslmode
// gives one [ERROR] line and nothing.
std::optional<CentreSettings> load_centre_settings(const QString& settings_file,
                                                   const QProcessEnvironment& environment,
                                                   const LineSink& sink);

}  // namespace quelvo
