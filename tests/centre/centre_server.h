#pragma once

// The centre tests' side of the throwaway PostgreSQL cluster that test_server.sh starts: its
// connection string, a database of each test's own set up by the real quelvo-centre, the
// app's role with a password of its own, and a libpq password file that holds both.

#include "centre/centre_settings.h"
#include "centre/server_connection.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace quelvo::test {

class CentreServer {
  public:
    // The cluster of the CTest fixture, or one of its own in `state_dir` (started here,
    // stopped by the destructor): for the tests that stop and start the server.
    explicit CentreServer(const QString& state_dir = {});
    ~CentreServer();

    bool ready() const { return ready_; }
    int port() const { return port_; }
    // The owner's connection string for `database`.
    QString owner_conninfo(const QString& database = QStringLiteral("postgres")) const;
    // A new database set up by quelvo-centre init, with `role` as the app's role (its password
    // goes into the password file). False, with its output, when init failed.
    bool make_database(const QString& database, const QString& role, QString* output = nullptr);
    // Runs one statement as the owner; the first column of the first row, if any.
    std::optional<QString> owner_query(const QString& database, const QString& statement);
    // The app's settings for `database` and `role`.
    CentreSettings settings(const QString& database, const QString& role) const;
    // Replaces the password file's line of `role` (a wrong password, for one).
    void set_password(const QString& role, const QString& password);
    const QString& password_file() const { return pgpass_; }

    // The fixture's own cluster only: pg_ctl stop -m immediate, and start.
    bool crash();
    bool start_again();

  private:
    void write_password_file();

    QString state_dir_;
    bool own_cluster_ = false;
    bool ready_ = false;
    int port_ = 0;
    QString owner_line_;
    std::map<QString, QString> role_passwords_;
    QTemporaryDir files_;
    QString pgpass_;
};

// Runs a program to its end (at most `timeout_ms`); its exit code, or -1.
int run_program(const QString& program, const QStringList& args, QString* output = nullptr,
                int timeout_ms = 60000);

}  // namespace quelvo::test
