/*
 * Works out whether this PC uses a centre server and how to reach it. load_centre_settings starts
 * from the defaults in CentreSettings, lays the file's [centre] section over them and the
 * environment variables over that. Only then does it check the port and sslmode and fill in an
 * empty host or PC name, so that a variable can replace a bad value from the file.
 */
#include "centre/centre_settings.h"

#include "paths/path_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>

namespace quelvo {

namespace {

// The match is exact and case-sensitive: "Require" or an empty value is refused.
const QStringList SSL_MODES = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};

}  // namespace

QString CentreSettings::describe() const {
    return QStringLiteral("%1:%2, database %3, user %4").arg(host).arg(port).arg(database, user);
}

QString centre_settings_path() {
    return QDir(paths::BASE_DIR()).filePath(CENTRE_SETTINGS_FILE);
}

std::optional<CentreSettings> load_centre_settings(const QString& settings_file,
                                                   const QProcessEnvironment& environment,
                                                   const LineSink& sink) {
    CentreSettings settings;
    // Becomes true with the section or QUELVO_CENTRE_HOST; another variable alone, such as
    // QUELVO_CENTRE_PORT, does not turn the server on.
    bool named = false;
    QString port_text;
    if (!settings_file.isEmpty() && QFileInfo(settings_file).isFile()) {
        QSettings file(settings_file, QSettings::IniFormat);
        if (file.childGroups().contains(QStringLiteral("centre"))) {
            file.beginGroup(QStringLiteral("centre"));
            named = true;
            settings.host = file.value(QStringLiteral("host"), settings.host).toString();
            port_text = file.value(QStringLiteral("port")).toString();
            settings.database =
                file.value(QStringLiteral("database"), settings.database).toString();
            settings.user = file.value(QStringLiteral("user"), settings.user).toString();
            settings.sslmode = file.value(QStringLiteral("sslmode"), settings.sslmode).toString();
            settings.centre_name = file.value(QStringLiteral("name")).toString();
            settings.pc_name = file.value(QStringLiteral("pc")).toString();
            if (file.contains(QStringLiteral("password")) && sink)
                sink(QStringLiteral("[WARN] The password in %1 is not used: the centre server's "
                                    "password belongs in libpq's password file (PGPASSFILE)")
                         .arg(QDir::toNativeSeparators(settings_file)));
        }
    }
    // A variable that is set but empty still replaces the field: an empty QUELVO_CENTRE_PORT drops
    // the file's port and leaves 5432.
    const auto over = [&environment](const char* name, QString& field) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key))
            field = environment.value(key);
        return environment.contains(key);
    };
    // The |= calls over() in each case; with || the host variable would be skipped once the
    // section had set named.
    named |= over("QUELVO_CENTRE_HOST", settings.host);
    over("QUELVO_CENTRE_PORT", port_text);
    over("QUELVO_CENTRE_DATABASE", settings.database);
    over("QUELVO_CENTRE_USER", settings.user);
    over("QUELVO_CENTRE_SSLMODE", settings.sslmode);
    over("QUELVO_CENTRE_NAME", settings.centre_name);
    over("QUELVO_CENTRE_PC", settings.pc_name);
    if (!named)
        return std::nullopt;

    // Kept as text until here so that the log can quote a bad entry. "70000" parses but is above
    // 65535, "54x2" does not parse; both end with no settings instead of the default port.
    if (!port_text.isEmpty()) {
        bool ok = false;
        const int port = port_text.toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            if (sink)
                sink(QStringLiteral("[ERROR] The centre server's port \"%1\" is not a port "
                                    "number; records are kept on this PC only")
                         .arg(port_text));
            return std::nullopt;
        }
        settings.port = port;
    }
    if (!SSL_MODES.contains(settings.sslmode)) {
        if (sink)
            sink(QStringLiteral("[ERROR] The centre server's sslmode \"%1\" is not one of %2; "
                                "records are kept on this PC only")
                     .arg(settings.sslmode, SSL_MODES.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    // An empty host, from the file or from a variable, means a server on this same PC.
    if (settings.host.isEmpty())
        settings.host = QStringLiteral("localhost");
    if (settings.pc_name.isEmpty())
        settings.pc_name = QSysInfo::machineHostName();
    return settings;
}

}  // namespace quelvo
