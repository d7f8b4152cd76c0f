// The portal of a centre PC: a submission reaches the centre server without the results
// waiting for it, and with the server out of reach the records wait on this PC, the subject
// selection says so, and they arrive at a later start.
#include "centre_server.h"
#include "tests/gui/journal/journal_session.h"
#include "tests/support/portal_fixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString NAME = QStringLiteral("Ada Obi");

void point_at(const test::CentreServer& server, const QString& database, int port) {
    qputenv("QUELVO_CENTRE_HOST", "127.0.0.1");
    qputenv("QUELVO_CENTRE_PORT", QByteArray::number(port));
    qputenv("QUELVO_CENTRE_DATABASE", database.toUtf8());
    qputenv("QUELVO_CENTRE_USER", "app_portal");
    qputenv("QUELVO_CENTRE_NAME", "Room 4");
    qputenv("QUELVO_CENTRE_PC", "PC-12");
    qputenv("PGPASSFILE", server.password_file().toUtf8());
}

// Logs in, answers three questions and submits.
void sit_and_submit(JournalSession& s) {
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    s.start_practice();
    for (int i = 0; i < 3; ++i) {
        s.answer(QLatin1Char('A'));
        s.click_next();
    }
    // Not to the review first; yes, submit.
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    QVERIFY(s.settle_storage());
}

// A login waits only a moment for the server's sittings: the tests that need them wait until
// the PC has reached the server before the student types a name (a slow start under Wine).
void wait_until_connected(QUELVO_PRO* p) {
    QTRY_VERIFY_WITH_TIMEOUT(
        p->_centre_status_line() == QStringLiteral("Centre server: up to date"), 20000);
}

QString status_line(JournalSession& s) {
    auto* label = find<QLabel>(s.portal(), QStringLiteral("centre_status"));
    return label ? label->text() : QStringLiteral("(no status line)");
}

}  // namespace

class TestCentrePortal : public QObject {
    Q_OBJECT

  private slots:
    void a_submission_reaches_the_server();
    void records_wait_while_the_server_is_out_of_reach();
    void an_exam_goes_on_at_another_pc();
    void the_server_crashes_in_the_middle_of_an_exam();
    void an_exam_finished_elsewhere_is_not_offered_again();
};

void TestCentrePortal::a_submission_reaches_the_server() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(server.make_database(QStringLiteral("portal_sent"), QStringLiteral("app_portal")));
    point_at(server, QStringLiteral("portal_sent"), server.port());
    QTemporaryDir root;
    JournalSession s(root.path());
    sit_and_submit(s);
    QTRY_COMPARE_WITH_TIMEOUT(
        server.owner_query(QStringLiteral("portal_sent"),
                           QStringLiteral("SELECT count(*) FROM question_record")),
        std::optional<QString>(QStringLiteral("100")), 10000);
    QCOMPARE(server.owner_query(
                 QStringLiteral("portal_sent"),
                 QStringLiteral("SELECT student || ' ' || exam_key || ' ' || pc || ' ' || centre ||"
                                " ' ' || attempted || '/' || total FROM attempt")),
             std::optional<QString>(QStringLiteral("Ada Obi Leadership PC-12 Room 4 3/100")));
    // The next login on this PC: everything is on the server.
    s.close();
    s.launch();
    s.login(NAME);
    QTRY_COMPARE_WITH_TIMEOUT(status_line(s), QStringLiteral("Centre server: up to date"), 5000);
}

void TestCentrePortal::records_wait_while_the_server_is_out_of_reach() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(server.make_database(QStringLiteral("portal_later"), QStringLiteral("app_portal")));
    point_at(server, QStringLiteral("portal_later"), 1);
    QTemporaryDir root;
    JournalSession s(root.path());
    sit_and_submit(s);
    QCOMPARE(s.console.filter(QStringLiteral("[WARN] The centre server")).size(), 1);
    s.close();
    s.launch();
    s.login(NAME);
    // The sitting's 101 records, and the setting that the walkthrough was offered at the first
    // login (so that it is not offered again at another PC).
    QTRY_COMPARE_WITH_TIMEOUT(status_line(s),
                              QStringLiteral("Centre server: offline — 102 records waiting"), 5000);
    s.close();

    point_at(server, QStringLiteral("portal_later"), server.port());
    s.launch();
    s.login(NAME);
    QTRY_COMPARE_WITH_TIMEOUT(status_line(s), QStringLiteral("Centre server: up to date"), 10000);
    QCOMPARE(server.owner_query(QStringLiteral("portal_later"),
                                QStringLiteral("SELECT count(*) FROM question_record")),
             std::optional<QString>(QStringLiteral("100")));
    QCOMPARE(server.owner_query(QStringLiteral("portal_later"),
                                QStringLiteral("SELECT count(*) FROM attempt")),
             std::optional<QString>(QStringLiteral("1")));
}

// Two PCs of one centre (two portals on folders of their own): the exam begun on the first is
// offered on the second, taken over after a question, and the first is told it moved.
void TestCentrePortal::an_exam_goes_on_at_another_pc() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(server.make_database(QStringLiteral("portal_moves"), QStringLiteral("app_portal")));
    point_at(server, QStringLiteral("portal_moves"), server.port());
    const auto answered_on_server = [&server] {
        return server.owner_query(QStringLiteral("portal_moves"),
                                  QStringLiteral("SELECT pc || ' ' || count(*) FROM sitting,"
                                                 " jsonb_array_elements_text(answers) a"
                                                 " WHERE a <> '' GROUP BY pc"));
    };

    QTemporaryDir first_root, second_root;
    JournalSession first(first_root.path());
    qputenv("QUELVO_CENTRE_PC", "PC-A");
    QUELVO_PRO* a = first.launch();
    first.login(NAME);
    first.start_practice();
    for (int i = 0; i < 4; ++i) {
        first.answer(QLatin1Char('B'));
        first.click_next();
    }
    QTRY_COMPARE_WITH_TIMEOUT(answered_on_server(), std::optional<QString>("PC-A 4"), 10000);

    JournalSession second(second_root.path());
    qputenv("QUELVO_CENTRE_PC", "PC-B");
    QUELVO_PRO* b = second.launch();
    wait_until_connected(b);
    second.boxes().answers = {true, true};
    second.login(NAME);
    QCOMPARE(second.boxes().shown.size(), std::size_t(2));
    QCOMPARE(second.boxes().shown[0].title, QStringLiteral("Resume Exam"));
    QVERIFY2(second.boxes().shown[0].text.contains(
                 QStringLiteral("unfinished Leadership exam (4 of 100 answered")),
             qPrintable(second.boxes().shown[0].text));
    QCOMPARE(second.boxes().shown[1].title, QStringLiteral("Exam Open on Another PC"));
    QVERIFY2(second.boxes().shown[1].text.startsWith(
                 QStringLiteral("Your Leadership exam is open on PC-A since ")),
             qPrintable(second.boxes().shown[1].text));
    QCOMPARE(b->sitting().current_question_index, 4);
    QCOMPARE(b->sitting().answers[QStringLiteral("Leadership")],
             a->sitting().answers[QStringLiteral("Leadership")]);
    second.answer(QLatin1Char('C'));
    QTRY_COMPARE_WITH_TIMEOUT(answered_on_server(), std::optional<QString>("PC-B 5"), 10000);

    // The first PC's next answer is refused by the server: it says where the exam went.
    first.answer(QLatin1Char('D'));
    QTRY_VERIFY_WITH_TIMEOUT(!first.boxes().shown.empty(), 10000);
    QCOMPARE(first.boxes().last().title, QStringLiteral("Exam Moved"));
    QCOMPARE(first.boxes().last().text,
             QStringLiteral("Your Leadership exam was taken over on PC-B and goes on there. It "
                            "cannot go on on this PC."));
    QVERIFY(a->subject_selection_screen());  // back on the subject selection
    QCOMPARE(answered_on_server(), std::optional<QString>("PC-B 5"));
    QVERIFY(first.settle_storage());
    QVERIFY(first.sittings().empty());

    // The second PC submits: one attempt, from PC-B, and no sitting left open.
    second.boxes().answers = {false, true, true};
    second.click(find<QPushButton>(b, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(b, QStringLiteral("results_screen")));
    QTRY_COMPARE_WITH_TIMEOUT(server.owner_query(QStringLiteral("portal_moves"),
                                                 QStringLiteral("SELECT pc || ' ' || attempted"
                                                                " FROM attempt")),
                              std::optional<QString>("PC-B 5"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(
        server.owner_query(QStringLiteral("portal_moves"),
                           QStringLiteral("SELECT count(*) FROM sitting WHERE NOT finished")),
        std::optional<QString>("0"), 10000);
}

// pg_ctl stop -m immediate while a student answers: the exam goes on without a pause, and once
// the server is back the answers and the attempt arrive, once.
void TestCentrePortal::the_server_crashes_in_the_middle_of_an_exam() {
    QTemporaryDir state;
    test::CentreServer server(state.path());
    QVERIFY(server.ready());
    QVERIFY(server.make_database(QStringLiteral("portal_crash"), QStringLiteral("app_portal")));
    point_at(server, QStringLiteral("portal_crash"), server.port());
    QTemporaryDir root;
    JournalSession s(root.path());
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    s.start_practice();
    for (int i = 0; i < 3; ++i) {
        s.answer(QLatin1Char('A'));
        s.click_next();
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        server.owner_query(QStringLiteral("portal_crash"),
                           QStringLiteral("SELECT count(*) FROM sitting, jsonb_array_elements_text"
                                          "(answers) a WHERE a <> ''")),
        std::optional<QString>("3"), 10000);
    QVERIFY(server.crash());
    for (int i = 0; i < 3; ++i) {
        s.answer(QLatin1Char('C'));
        s.click_next();
    }
    QCOMPARE(p->sitting().current_question_index, 6);
    QVERIFY(server.start_again());
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    QTRY_COMPARE_WITH_TIMEOUT(
        server.owner_query(QStringLiteral("portal_crash"),
                           QStringLiteral("SELECT count(*) FROM question_record")),
        std::optional<QString>("100"), 20000);
    QCOMPARE(
        server.owner_query(QStringLiteral("portal_crash"),
                           QStringLiteral("SELECT count(*) || ' ' || sum(attempted) FROM attempt")),
        std::optional<QString>("1 6"));
    QTRY_COMPARE_WITH_TIMEOUT(
        server.owner_query(QStringLiteral("portal_crash"),
                           QStringLiteral("SELECT finished::text FROM sitting")),
        std::optional<QString>("true"), 10000);
}

// The first PC was off while the exam went on and was submitted on another: its own file of
// the sitting is not offered again (which would record the attempt a second time).
void TestCentrePortal::an_exam_finished_elsewhere_is_not_offered_again() {
    test::CentreServer server;
    QVERIFY(server.ready());
    QVERIFY(server.make_database(QStringLiteral("portal_finished"), QStringLiteral("app_portal")));
    point_at(server, QStringLiteral("portal_finished"), server.port());
    const auto sitting_on_server = [&server] {
        return server.owner_query(
            QStringLiteral("portal_finished"),
            QStringLiteral("SELECT pc || ' ' || finished::text FROM sitting"));
    };
    QTemporaryDir first_root, second_root;
    JournalSession first(first_root.path());
    qputenv("QUELVO_CENTRE_PC", "PC-A");
    first.launch();
    first.login(NAME);
    first.start_practice();
    first.answer(QLatin1Char('B'));
    QTRY_COMPARE_WITH_TIMEOUT(sitting_on_server(), std::optional<QString>("PC-A false"), 10000);
    first.close();
    QCOMPARE(first.sittings().size(), std::size_t(1));

    JournalSession second(second_root.path());
    qputenv("QUELVO_CENTRE_PC", "PC-B");
    QUELVO_PRO* b = second.launch();
    wait_until_connected(b);
    second.boxes().answers = {true, true};
    second.login(NAME);
    QCOMPARE(second.boxes().shown.size(), std::size_t(2));
    second.boxes().answers = {false, true, true};
    second.click(find<QPushButton>(b, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(b, QStringLiteral("results_screen")));
    QTRY_COMPARE_WITH_TIMEOUT(sitting_on_server(), std::optional<QString>("PC-B true"), 10000);

    qputenv("QUELVO_CENTRE_PC", "PC-A");
    QUELVO_PRO* a = first.launch();
    wait_until_connected(a);
    first.login(NAME);
    QCOMPARE(first.boxes().shown.size(), std::size_t(0));
    QVERIFY(a->subject_selection_screen());
    QVERIFY(first.settle_storage());
    QVERIFY(first.sittings().empty());
    QCOMPARE(first.console.filter(QStringLiteral("was finished on PC-B")).size(), 1);
}

QTEST_MAIN(TestCentrePortal)
#include "test_centre_portal.moc"
