/*
 * Exercises PinDesk, which asks the centre's server about PINs and hands the answer to a callback
 * instead of returning it. Each step clears a flag, makes a call and runs the event loop until the
 * callback sets the flag. The steps build on each other: Ada is put on the roster, has no PIN yet,
 * sets one, and is then checked with the right and a wrong one. A desk that cannot reach its
 * server comes last.
 */
#include "test_server_database.h"

#include "trainer/pin_desk.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// Takes a connection string apart into the fields PinDesk wants. Each key must be present and its
// value free of spaces: from "host=a port=5 host=b" the host is b, the text after the last "host="
// up to the next space.
CentreSettings settings_of(const QString& conninfo) {
    CentreSettings s;
    auto value = [&](const char* key) {
        // The last one counts, as for libpq.
        return conninfo.section(QLatin1String(key) + QLatin1Char('='), -1)
            .section(QLatin1Char(' '), 0, 0);
    };
    s.host = value("host");
    s.port = value("port").toInt();
    s.database = value("dbname");
    s.user = value("user");
    s.sslmode = QStringLiteral("disable");
    return s;
}

// Runs the event loop until `answered` is set, or 30 s.
void wait_for(const bool& answered) {
    QEventLoop loop;
    QTimer poll;
    // The callbacks run on this same thread inside loop.exec(), so the flag needs no lock. A flag
    // that is already set ends the loop at the first poll.
    poll.callOnTimeout([&] {
        if (answered)
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(answered);
}

TEST(PinDesk, AnswersComeBackOnTheDesksThreadWithoutBlockingIt) {
    // QCoreApplication keeps references to argc and argv, so they are declared before it and
    // outlive it. The name is an array because argv needs writable characters.
    char program[] = "trainer_server_tests";
    char* argv[] = {program, nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);
    TestServerDatabase server;
    ASSERT_TRUE(server.ok());
    QString why;
    ASSERT_TRUE(
        import_roster(server.owner(), {{QStringLiteral("Ada"), QStringLiteral("1")}}, &why));
    PinDesk desk(settings_of(server.conninfo()));

    bool answered = false;
    std::optional<PinStatus> status;
    desk.status(QStringLiteral("Ada"), [&](std::optional<PinStatus> s, QString why) {
        EXPECT_TRUE(s) << why.toStdString();
        EXPECT_EQ(QThread::currentThread(), app.thread());
        status = s;
        answered = true;
    });
    EXPECT_FALSE(answered);  // the call returned before the server answered
    wait_for(answered);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->state, PinState::new_pin);

    // Cleared before the call; left true, it would end the wait before this answer came.
    answered = false;
    bool set = false;
    desk.set_first(QStringLiteral("Ada"), QStringLiteral("2468"), [&](bool ok, QString) {
        set = ok;
        answered = true;
    });
    wait_for(answered);
    EXPECT_TRUE(set);

    for (const auto& [pin, verdict] :
         {std::pair{"2468", PinVerdict::ok}, std::pair{"1357", PinVerdict::wrong}}) {
        answered = false;
        std::optional<PinCheck> check;
        desk.check(QStringLiteral("Ada"), QString::fromLatin1(pin),
                   [&](std::optional<PinCheck> c, QString) {
                       check = c;
                       answered = true;
                   });
        wait_for(answered);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->verdict, verdict) << pin;
    }

    // No server there: the answer says why, and nothing is claimed.
    CentreSettings nowhere = settings_of(server.conninfo());
    nowhere.port = 1;
    PinDesk lost(nowhere);
    answered = false;
    QString reason;
    lost.status(QStringLiteral("Ada"), [&](std::optional<PinStatus> s, QString w) {
        EXPECT_FALSE(s);
        reason = w;
        answered = true;
    });
    wait_for(answered);
    EXPECT_FALSE(reason.isEmpty());
}

}  // namespace
}  // namespace quelvo
