#pragma once

// A fresh database on the throwaway test server (tests/centre/test_server.sh, started by a
// CTest fixture), brought to the newest schema, with the app's and the trainers' roles.

#include "centre/server_connection.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

namespace quelvo {

inline const QString TEST_APP_ROLE = QStringLiteral("quelvo_app");
inline const QString TEST_TRAINER_ROLE = QStringLiteral("quelvo_trainer");

class TestServerDatabase {
  public:
    TestServerDatabase();  // fails the test (ADD_FAILURE) when the server cannot be used
    ~TestServerDatabase();
    bool ok() const { return _ok; }
    // The owner's connection string of this database.
    QString conninfo() const;
    QSqlDatabase& owner() { return _owner->database(); }
    // Another connection with the rights of `role` only (SET ROLE).
    QSqlDatabase& as(const QString& role);

  private:
    QString _base;
    QString _name;
    std::unique_ptr<ServerConnection> _admin, _owner, _role;
    bool _ok = false;
};

// An attempt of the centre's records, as a PC's sync sends it (the figures that matter here).
struct TestAttempt {
    qint64 sitting = 0;  // made into the attempt's key, in the same order
    QString student, exam_key = QStringLiteral("Law"), pc = QStringLiteral("PC-01");
    QString taken_at = QStringLiteral("2026-12-01 10:00:00");
    int total = 0, correct = 0;
    int score_percent = 0;
};
struct TestAnswer {
    qint64 sitting = 0;
    QString subject, question_id, answer, correct;
};
QString test_attempt_key(qint64 sitting);
bool insert_attempts(QSqlDatabase& db, const std::vector<TestAttempt>& attempts);
bool insert_answers(QSqlDatabase& db, const std::vector<TestAnswer>& answers);

// Runs a statement as is; fails the test with the server's message when it fails.
bool run_sql(QSqlDatabase& db, const QString& statement);

}  // namespace quelvo
