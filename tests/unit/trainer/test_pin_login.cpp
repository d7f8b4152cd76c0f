/*
 * Drives the PIN login from first PIN to lock and reset against a real database, acting in turn as
 * the app's role, the trainers' role and the owner. Every test gets its own fixture and so its own
 * database, filled with the same two students. The helpers open a new role connection on each
 * call, so what one step leaves behind is read back from the server and not from a session. The
 * owner's connection is kept for what the two roles may not do: moving a lock's end and looking at
 * digests.
 */
#include "test_server_database.h"

#include "trainer/pin_login.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

const QString ADA = QStringLiteral("Ada Obi");

class PinLogin : public testing::Test {
  protected:
    // An ASSERT that fails in SetUp keeps the test body from running, so no test works on a
    // half-filled roster. The import returns the number of entries it took, here 2.
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        QString why;
        ASSERT_EQ(import_roster(server.as(TEST_TRAINER_ROLE),
                                {{ADA, QStringLiteral("PS-001")},
                                 {QStringLiteral("Ben"), QStringLiteral("PS-002")}},
                                &why),
                  2)
            << why.toStdString();
    }
    // A failed query fails the test through EXPECT_TRUE. The unknown returned then only lets the
    // test go on, so it cannot pass for a real answer.
    PinState state(const QString& name) {
        QString why;
        const std::optional<PinStatus> s = pin_status(server.as(TEST_APP_ROLE), name, &why);
        EXPECT_TRUE(s) << why.toStdString();
        return s ? s->state : PinState::unknown;
    }
    PinCheck check(const QString& name, const QString& pin) {
        QString why;
        const std::optional<PinCheck> c = check_pin(server.as(TEST_APP_ROLE), name, pin, &why);
        EXPECT_TRUE(c) << why.toStdString();
        return c.value_or(PinCheck{});
    }
    TestServerDatabase server;
};

TEST_F(PinLogin, FirstPinWrongPinsLockAndTrainerReset) {
    EXPECT_EQ(state(QStringLiteral("Nobody")), PinState::unknown);
    EXPECT_EQ(state(ADA), PinState::new_pin);
    QString why;
    EXPECT_FALSE(set_first_pin(server.as(TEST_APP_ROLE), ADA, QStringLiteral("12"), &why));
    // The name is given in lower case with two spaces, yet it finds "Ada Obi": names are matched
    // without regard to case or repeated spaces. That this succeeds also shows that the refused
    // PIN "12" left nothing behind.
    ASSERT_TRUE(set_first_pin(server.as(TEST_APP_ROLE), QStringLiteral("ada  obi"),
                              QStringLiteral("4711"), &why))
        << why.toStdString();
    // Somebody else at another PC cannot set the PIN again.
    EXPECT_FALSE(set_first_pin(server.as(TEST_APP_ROLE), ADA, QStringLiteral("0000"), &why));
    EXPECT_EQ(state(ADA), PinState::set);

    EXPECT_EQ(check(ADA, QStringLiteral("4711")).verdict, PinVerdict::ok);
    // The first four wrong PINs count down from 4 to 1 and still answer wrong. The fifth answers
    // locked at once, with the full 300 seconds.
    for (int tries_left : {4, 3, 2, 1}) {
        const PinCheck wrong = check(ADA, QStringLiteral("1174"));
        EXPECT_EQ(wrong.verdict, PinVerdict::wrong);
        EXPECT_EQ(wrong.tries_left, tries_left);
    }
    const PinCheck fifth = check(ADA, QStringLiteral("9999"));
    EXPECT_EQ(fifth.verdict, PinVerdict::locked);
    EXPECT_EQ(fifth.locked_seconds, 300);
    // Locked: even the right PIN is refused, and the other students are not touched.
    const PinCheck locked = check(ADA, QStringLiteral("4711"));
    EXPECT_EQ(locked.verdict, PinVerdict::locked);
    // The seconds left shrink as time passes, so the bound leaves a slow run a few seconds between
    // the two checks.
    EXPECT_GT(locked.locked_seconds, 290);
    EXPECT_EQ(state(ADA), PinState::locked);
    EXPECT_EQ(state(QStringLiteral("Ben")), PinState::new_pin);

    // Five minutes later (the lock's end moved to the past) the right PIN opens, and the count
    // of wrong PINs starts again.
    ASSERT_TRUE(run_sql(server.owner(),
                        QStringLiteral("UPDATE roster SET locked_until = now() - interval '1 s'")));
    EXPECT_EQ(check(ADA, QStringLiteral("4711")).verdict, PinVerdict::ok);
    // One wrong PIN leaves 4 tries, the right one clears the count, and the next wrong one leaves
    // 4 again. Without the clearing the last line would give 3.
    EXPECT_EQ(check(ADA, QStringLiteral("0001")).tries_left, 4);
    EXPECT_EQ(check(ADA, QStringLiteral("4711")).verdict, PinVerdict::ok);
    EXPECT_EQ(check(ADA, QStringLiteral("0001")).tries_left, 4);

    // The app's role cannot reset a PIN; a trainer can, and the next login sets a new one.
    EXPECT_FALSE(reset_pin(server.as(TEST_APP_ROLE), ADA, &why));
    EXPECT_FALSE(reset_pin(server.as(TEST_TRAINER_ROLE), QStringLiteral("Nobody"), &why));
    ASSERT_TRUE(reset_pin(server.as(TEST_TRAINER_ROLE), ADA, &why)) << why.toStdString();
    EXPECT_EQ(state(ADA), PinState::new_pin);
    // After a reset the old PIN is answered as wrong, with no verdict of its own for a student who
    // has no PIN.
    EXPECT_EQ(check(ADA, QStringLiteral("4711")).verdict, PinVerdict::wrong);
    EXPECT_TRUE(set_first_pin(server.as(TEST_APP_ROLE), ADA, QStringLiteral("246810"), &why));
    EXPECT_EQ(check(ADA, QStringLiteral("246810")).verdict, PinVerdict::ok);
}

TEST_F(PinLogin, DigestsStaySecretAndSalted) {
    QString why;
    ASSERT_TRUE(set_first_pin(server.as(TEST_APP_ROLE), ADA, QStringLiteral("4711"), &why));
    ASSERT_TRUE(set_first_pin(server.as(TEST_APP_ROLE), QStringLiteral("Ben"),
                              QStringLiteral("4711"), &why));
    // Neither the PCs nor the trainers can read a digest or a salt, or write one directly.
    for (const QString& role : {TEST_APP_ROLE, TEST_TRAINER_ROLE}) {
        SCOPED_TRACE(role.toStdString());
        for (const char* sql : {"SELECT pin_digest FROM roster", "SELECT pin_salt FROM roster",
                                "UPDATE roster SET pin_digest = NULL"}) {
            // The query lives for one round of the loop only, because the next call of as() closes
            // the connection it runs on.
            QSqlQuery query(server.as(role));
            EXPECT_FALSE(query.exec(QString::fromLatin1(sql))) << sql;
        }
    }
    QSqlQuery rows(server.owner());
    ASSERT_TRUE(
        rows.exec(QStringLiteral("SELECT pin_rounds, length(pin_salt), length(pin_digest),"
                                 " (SELECT count(DISTINCT pin_digest) FROM roster) FROM roster")));
    int seen = 0;
    while (rows.next()) {
        ++seen;
        // length() of a bytea counts bytes: a salt of 16 and a digest of 32.
        EXPECT_GE(rows.value(0).toInt(), 200000);
        EXPECT_EQ(rows.value(1).toInt(), 16);
        EXPECT_EQ(rows.value(2).toInt(), 32);
        EXPECT_EQ(rows.value(3).toInt(), 2);  // the same PIN, two different digests
    }
    // Without this count an empty result would pass, as the loop's checks would never run.
    EXPECT_EQ(seen, 2);
    // A server asked to keep a weak digest refuses it.
    QSqlQuery weak(server.as(TEST_APP_ROLE));
    // Ben's PIN is cleared first, so that the refusal below comes from the single round and not
    // from a PIN that is already set. This runs on the owner's connection, which leaves the one
    // under the query open.
    EXPECT_TRUE(run_sql(server.owner(), QStringLiteral("SELECT quelvo_reset_pin('Ben')")));
    EXPECT_FALSE(weak.exec(
        QStringLiteral("SELECT quelvo_set_first_pin('Ben', '\\x00'::bytea, 1, '\\x00'::bytea)")));
    EXPECT_TRUE(weak.lastError().text().contains(QStringLiteral("200000 rounds")))
        << weak.lastError().text().toStdString();
}

TEST_F(PinLogin, RosterImportRenamesByStaffNumberAndRefusesClashes) {
    QString why;
    ASSERT_EQ(import_roster(server.as(TEST_TRAINER_ROLE),
                            {{QStringLiteral("Ada Obi-Nwosu"), QStringLiteral("PS-001")}}, &why),
              1);
    // PS-001 is already in the roster, so its row takes the new name and the old name is no longer
    // found.
    EXPECT_EQ(state(QStringLiteral("Ada Obi-Nwosu")), PinState::new_pin);
    EXPECT_EQ(state(ADA), PinState::unknown);
    // A second student with the name of another: nothing of the file is written.
    EXPECT_FALSE(import_roster(server.as(TEST_TRAINER_ROLE),
                               {{QStringLiteral("Cy"), QStringLiteral("PS-003")},
                                {QStringLiteral("BEN"), QStringLiteral("PS-004")}},
                               &why));
    // Cy stands before the clashing entry and has no fault of its own, so finding Cy would mean
    // that a refused import had been written in part.
    EXPECT_EQ(state(QStringLiteral("Cy")), PinState::unknown);
}

}  // namespace
}  // namespace quelvo
