// The login page of a centre PC against the fixture's server: a student on the roster chooses
// a PIN at the first login and types it at the next, wrong PINs count down to a lock, a name
// not on the roster is refused, and a PC that cannot reach the server refuses only when the
// centre is known to have a roster. The single-PC login stays the name alone.
#include "centre_server.h"
#include "portal/login_screen.h"
#include "tests/gui/journal/journal_session.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/window_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString NAME = QStringLiteral("Ada Obi");
const QString CANNOT_CHECK =
    QStringLiteral("Centre server: cannot check your PIN now — please ask your trainer.");

void point_at(const test::CentreServer& server, const QString& database, int port) {
    qputenv("QUELVO_CENTRE_HOST", "127.0.0.1");
    qputenv("QUELVO_CENTRE_PORT", QByteArray::number(port));
    qputenv("QUELVO_CENTRE_DATABASE", database.toUtf8());
    qputenv("QUELVO_CENTRE_USER", "app_login");
    qputenv("QUELVO_CENTRE_NAME", "Room 4");
    qputenv("QUELVO_CENTRE_PC", "PC-3");
    qputenv("PGPASSFILE", server.password_file().toUtf8());
}

// A database of its own with Ada Obi on the roster (none: no roster at all).
bool centre_with_roster(test::CentreServer& server, const QString& database, bool roster = true) {
    if (!server.make_database(database, QStringLiteral("app_login")))
        return false;
    if (roster)
        server.owner_query(database,
                           QStringLiteral("INSERT INTO roster (staff_number, name) VALUES"
                                          " ('FCT-0001', 'Ada Obi'), ('FCT-0002', 'Ben Eze')"));
    point_at(server, database, server.port());
    return true;
}

QLineEdit* visible_field(JournalSession& s, const char* name) {
    auto* field = find<QLineEdit>(s.portal(), QString::fromLatin1(name));
    return field && field->isVisible() ? field : nullptr;
}

QString message(JournalSession& s) {
    auto* label = find<QLabel>(s.portal(), QStringLiteral("login_message"));
    return label && label->isVisible() ? label->text() : QString();
}

bool on_subjects(JournalSession& s) {
    return s.portal() && s.portal()->subject_selection_screen();
}

// Types `pin` into the focused PIN field and presses Return.
void enter_pin(JournalSession& s, const QString& pin) {
    QWidget* field = s.portal()->focusWidget();
    type_through_window(field, pin);
    key_through_window(field, Qt::Key_Return);
}

// The first login of `name` on a fresh portal: the PIN chosen and typed twice.
void first_login(JournalSession& s, const QString& name, const QString& pin) {
    s.launch();
    s.login(name);
    QTRY_VERIFY_WITH_TIMEOUT(visible_field(s, "pin_again_entry"), 10000);
    enter_pin(s, pin);
    enter_pin(s, pin);
    QTRY_VERIFY_WITH_TIMEOUT(on_subjects(s), 10000);
}

}  // namespace

class TestCentreLogin : public QObject {
    Q_OBJECT

  private slots:
    void the_first_login_sets_the_pin_and_the_next_checks_it();
    void five_wrong_pins_lock_the_name();
    void a_name_not_on_the_roster_is_refused();
    void without_a_roster_the_name_is_enough();
    void an_unreachable_server_refuses_only_a_centre_with_a_roster();
    void the_single_pc_login_is_the_name_alone();
};

void TestCentreLogin::the_first_login_sets_the_pin_and_the_next_checks_it() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(centre_with_roster(server, QStringLiteral("login_first")));
    QTemporaryDir root;
    JournalSession s(root.path());
    s.launch();
    s.login(NAME);
    QTRY_VERIFY_WITH_TIMEOUT(visible_field(s, "pin_again_entry"), 10000);
    QCOMPARE(find<QLabel>(s.portal(), QStringLiteral("pin_label"))->text(),
             QStringLiteral("Choose a PIN of 4 to 8 digits:"));
    QCOMPARE(s.portal()->focusWidget(), visible_field(s, "pin_entry"));
    QCOMPARE(visible_field(s, "pin_entry")->echoMode(), QLineEdit::Password);
    // Too short; then two different PINs; letters are not taken at all.
    enter_pin(s, QStringLiteral("123"));
    QCOMPARE(message(s), QStringLiteral("A PIN is 4 to 8 digits."));
    enter_pin(s, QStringLiteral("4821"));
    QCOMPARE(s.portal()->focusWidget(), visible_field(s, "pin_again_entry"));
    enter_pin(s, QStringLiteral("48x12"));
    QCOMPARE(message(s), QStringLiteral("The two PINs are not the same. Please type them again."));
    QVERIFY(!on_subjects(s));
    enter_pin(s, QStringLiteral("482193"));
    enter_pin(s, QStringLiteral("482193"));
    QTRY_VERIFY_WITH_TIMEOUT(on_subjects(s), 10000);
    QCOMPARE(s.portal()->student_name, NAME);
    QCOMPARE(server.owner_query(QStringLiteral("login_first"),
                                QStringLiteral("SELECT count(*) FROM roster"
                                               " WHERE pin_digest IS NOT NULL")),
             std::optional<QString>(QStringLiteral("1")));

    // The next login asks the PIN once, in another letter case of the name too.
    s.close();
    s.launch();
    s.login(QStringLiteral("ada obi"));
    QTRY_VERIFY_WITH_TIMEOUT(visible_field(s, "pin_entry"), 10000);
    QVERIFY(!visible_field(s, "pin_again_entry"));
    QCOMPARE(find<QLabel>(s.portal(), QStringLiteral("pin_label"))->text(),
             QStringLiteral("Enter Your PIN:"));
    enter_pin(s, QStringLiteral("482193"));
    QTRY_VERIFY_WITH_TIMEOUT(on_subjects(s), 10000);
}

void TestCentreLogin::five_wrong_pins_lock_the_name() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(centre_with_roster(server, QStringLiteral("login_lock")));
    QTemporaryDir root;
    JournalSession s(root.path());
    first_login(s, NAME, QStringLiteral("2580"));
    s.close();
    s.launch();
    s.login(NAME);
    QTRY_VERIFY_WITH_TIMEOUT(visible_field(s, "pin_entry"), 10000);
    for (const char* left : {"Wrong PIN. 4 tries left.", "Wrong PIN. 3 tries left.",
                             "Wrong PIN. 2 tries left.", "Wrong PIN. 1 try left."}) {
        enter_pin(s, QStringLiteral("0852"));
        QTRY_COMPARE_WITH_TIMEOUT(message(s), QString::fromUtf8(left), 10000);
        QVERIFY(visible_field(s, "pin_entry")->text().isEmpty());
    }
    enter_pin(s, QStringLiteral("0852"));
    QTRY_VERIFY_WITH_TIMEOUT(
        message(s).startsWith(QStringLiteral("Too many wrong PINs: this name is locked until ")),
        10000);
    const QString until = QTime::currentTime().addSecs(300).toString(QStringLiteral("HH:mm"));
    QVERIFY2(message(s).contains(until) ||
                 message(s).contains(
                     QTime::currentTime().addSecs(240).toString(QStringLiteral("HH:mm"))),
             qPrintable(message(s)));
    // The right PIN does not open a locked name, nor does another PC's login.
    enter_pin(s, QStringLiteral("2580"));
    QTRY_VERIFY_WITH_TIMEOUT(message(s).startsWith(QStringLiteral("Too many wrong PINs")), 10000);
    QVERIFY(!on_subjects(s));
    QTemporaryDir other_root;
    JournalSession other(other_root.path());
    other.launch();
    other.login(NAME);
    QTRY_VERIFY_WITH_TIMEOUT(message(other).startsWith(QStringLiteral("Too many wrong PINs")),
                             10000);
    QVERIFY(!visible_field(other, "pin_entry"));
}

void TestCentreLogin::a_name_not_on_the_roster_is_refused() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(centre_with_roster(server, QStringLiteral("login_unknown")));
    QTemporaryDir root;
    JournalSession s(root.path());
    s.launch();
    s.login(QStringLiteral("Chi Nwosu"));
    QTRY_COMPARE_WITH_TIMEOUT(message(s),
                              QStringLiteral("This name is not on the centre's list of students. "
                                             "Please ask your trainer."),
                              10000);
    QVERIFY(!visible_field(s, "pin_entry"));
    QVERIFY(!on_subjects(s));
    // Another name in the same field, typed at once: the roster's student goes on to the PIN.
    auto* entry = s.portal()->login_screen()->name_entry.data();
    QCOMPARE(s.portal()->focusWidget(), entry);
    entry->selectAll();
    key_through_window(entry, Qt::Key_Backspace);
    s.login(QStringLiteral("Ben Eze"));
    QTRY_VERIFY_WITH_TIMEOUT(visible_field(s, "pin_again_entry"), 10000);
}

void TestCentreLogin::without_a_roster_the_name_is_enough() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(centre_with_roster(server, QStringLiteral("login_open"), false));
    QTemporaryDir root;
    JournalSession s(root.path());
    s.launch();
    s.login(NAME);
    QTRY_VERIFY_WITH_TIMEOUT(on_subjects(s), 10000);
    QCOMPARE(s.portal()->student_name, NAME);
}

void TestCentreLogin::an_unreachable_server_refuses_only_a_centre_with_a_roster() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(centre_with_roster(server, QStringLiteral("login_away")));
    QTemporaryDir root, fresh_root;
    JournalSession s(root.path());
    first_login(s, NAME, QStringLiteral("7391"));
    s.close();

    // This PC saw the roster: no login without the server's word.
    point_at(server, QStringLiteral("login_away"), 1);
    s.launch();
    s.login(NAME);
    QTRY_COMPARE_WITH_TIMEOUT(message(s), CANNOT_CHECK, 15000);
    QVERIFY(!visible_field(s, "pin_entry"));
    QVERIFY(!on_subjects(s));
    // A PC that never reached the server logs in by the name, as without a roster.
    JournalSession fresh(fresh_root.path());
    fresh.launch();
    fresh.login(NAME);
    QTRY_VERIFY_WITH_TIMEOUT(on_subjects(fresh), 15000);
}

void TestCentreLogin::the_single_pc_login_is_the_name_alone() {
    for (const char* variable : {"QUELVO_CENTRE_HOST", "QUELVO_CENTRE_PORT",
                                 "QUELVO_CENTRE_DATABASE", "QUELVO_CENTRE_USER"})
        qunsetenv(variable);
    QTemporaryDir root;
    JournalSession s(root.path());
    s.launch();
    s.login(NAME);
    QVERIFY(on_subjects(s));  // at once: nothing is asked of a server
    QCOMPARE(s.portal()->student_name, NAME);
}

QTEST_MAIN(TestCentreLogin)
#include "test_centre_login.moc"
