// The portal of a centre PC: a submission reaches the centre server without the results
// waiting for it, and with the server out of reach the records wait on this PC, the subject
// selection says so, and they arrive at a later start.
#include "centre/centre_sync.h"
#include "centre_server.h"
#include "portal/subject_selection_screen.h"
#include "records/progress_rows.h"
#include "tests/gui/journal/journal_session.h"
#include "tests/support/portal_fixture.h"

#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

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

// A database of the test's own on `server`, set up by quelvo-centre, the PCs pointed at it.
bool serve(test::CentreServer& server, const QString& database) {
    if (!server.ready() || !server.make_database(database, QStringLiteral("app_portal")))
        return false;
    point_at(server, database, server.port());
    return true;
}

// PC `pc` begins a Leadership practice exam and answers its first question.
void begin_exam_on(JournalSession& s, const char* pc) {
    qputenv("QUELVO_CENTRE_PC", pc);
    s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer(QLatin1Char('B'));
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

// The tests of the server's sittings let the PC reach the server before the student types a
// name: a first connection slower than the time a login's question is given (under Wine) would
// offer only this PC's sittings.
void wait_until_connected(QUELVO_PRO* p) {
    QTRY_VERIFY_WITH_TIMEOUT(
        p->_centre_status_line() == QStringLiteral("Centre server: up to date"), 20000);
}

// The cells of My Progress's table, opened from the subject selection.
QStringList my_progress_row(JournalSession& s) {
    s.click(find<QPushButton>(s.portal(), QStringLiteral("open_my_progress_button")));
    auto* table = find<QTableWidget>(s.portal(), QStringLiteral("my_progress_table"));
    QStringList cells;
    for (int c = 0; table && table->rowCount() == 1 && c < table->columnCount(); ++c)
        cells << table->item(0, c)->text();
    return cells;
}

int attempts_elsewhere_known(QUELVO_PRO* p) {
    return p->_centre_sync() ? int(p->_centre_sync()->other_pc_attempts(NAME).size()) : -1;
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
    void the_history_is_the_same_on_every_pc();
    void a_study_sittings_records_reach_the_server();
    void the_login_does_not_wait_for_the_server();
};

void TestCentrePortal::a_submission_reaches_the_server() {
    test::CentreServer server;
    QVERIFY(serve(server, QStringLiteral("portal_sent")));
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
    QVERIFY(serve(server, QStringLiteral("portal_moves")));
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
    QTRY_COMPARE_WITH_TIMEOUT(second.boxes().shown.size(), std::size_t(2), 10000);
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
    QVERIFY(serve(server, QStringLiteral("portal_finished")));
    const auto sitting_on_server = [&server] {
        return server.owner_query(
            QStringLiteral("portal_finished"),
            QStringLiteral("SELECT pc || ' ' || finished::text FROM sitting"));
    };
    QTemporaryDir first_root, second_root;
    JournalSession first(first_root.path());
    begin_exam_on(first, "PC-A");
    QTRY_COMPARE_WITH_TIMEOUT(sitting_on_server(), std::optional<QString>("PC-A false"), 10000);
    first.close();
    QCOMPARE(first.sittings().size(), std::size_t(1));

    JournalSession second(second_root.path());
    qputenv("QUELVO_CENTRE_PC", "PC-B");
    QUELVO_PRO* b = second.launch();
    wait_until_connected(b);
    second.boxes().answers = {true, true};
    second.login(NAME);
    QTRY_COMPARE_WITH_TIMEOUT(second.boxes().shown.size(), std::size_t(2), 10000);
    second.boxes().answers = {false, true, true};
    second.click(find<QPushButton>(b, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(b, QStringLiteral("results_screen")));
    QTRY_COMPARE_WITH_TIMEOUT(sitting_on_server(), std::optional<QString>("PC-B true"), 10000);

    qputenv("QUELVO_CENTRE_PC", "PC-A");
    QUELVO_PRO* a = first.launch();
    wait_until_connected(a);
    first.login(NAME);
    QTRY_COMPARE_WITH_TIMEOUT(first.console.filter(QStringLiteral("was finished on PC-B")).size(),
                              1, 10000);
    QCOMPARE(first.boxes().shown.size(), std::size_t(0));
    QVERIFY(a->subject_selection_screen());
    QVERIFY(first.settle_storage());
    QVERIFY(first.sittings().empty());
}

// One student's history on every PC: the attempt sat on PC-A is in PC-B's My Progress beside
// PC-B's own, once, also when PC-B next starts with the server out of reach; PC-B's
// statistics file keeps only what was sat on PC-B.
void TestCentrePortal::the_history_is_the_same_on_every_pc() {
    test::CentreServer server;
    QVERIFY(serve(server, QStringLiteral("portal_history")));
    QTemporaryDir first_root, second_root;
    JournalSession second(second_root.path());
    qputenv("QUELVO_CENTRE_PC", "PC-B");
    sit_and_submit(second);
    const QByteArray second_stats = [&] {
        QFile file(second.stats_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(second_stats.contains("\"attempts\": 1"));
    second.close();

    JournalSession first(first_root.path());
    first.clock_now = first.clock_now.addDays(-1);  // the day before, on the other PC
    qputenv("QUELVO_CENTRE_PC", "PC-A");
    sit_and_submit(first);
    QTRY_COMPARE_WITH_TIMEOUT(
        server.owner_query(QStringLiteral("portal_history"),
                           QStringLiteral("SELECT string_agg(pc, ' ' ORDER BY pc) FROM attempt")),
        std::optional<QString>("PC-A PC-B"), 10000);
    first.close();

    qputenv("QUELVO_CENTRE_PC", "PC-B");
    QUELVO_PRO* b = second.launch();
    second.login(NAME);
    QTRY_COMPARE_WITH_TIMEOUT(attempts_elsewhere_known(b), 1, 10000);
    // Attempts, best (of the two) and last (PC-B's, the newer).
    const auto score_of = [&server](const char* pc) {
        return server
            .owner_query(QStringLiteral("portal_history"),
                         QStringLiteral("SELECT score_percent FROM attempt WHERE pc = '%1'")
                             .arg(QLatin1String(pc)))
            .value_or(QString())
            .toInt();
    };
    const QStringList both = {QStringLiteral("Leadership"), QStringLiteral("2"),
                              percent_text(std::max(score_of("PC-A"), score_of("PC-B"))),
                              percent_text(score_of("PC-B"))};
    QCOMPARE(my_progress_row(second).mid(0, 4), both);
    second.close();
    QFile file(second.stats_path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), second_stats);

    // Without the server: this PC's copy of the other PCs' attempts.
    point_at(server, QStringLiteral("portal_history"), 1);
    qputenv("QUELVO_CENTRE_PC", "PC-B");
    b = second.launch();
    second.login(NAME);
    QTRY_COMPARE_WITH_TIMEOUT(attempts_elsewhere_known(b), 1, 10000);
    QCOMPARE(my_progress_row(second).mid(0, 4), both);
}

// A study sitting is no attempt: its records go to the server as this PC keeps them, under keys
// of their own, and no attempt with them.
void TestCentrePortal::a_study_sittings_records_reach_the_server() {
    test::CentreServer server;
    QVERIFY(serve(server, QStringLiteral("portal_study")));
    QTemporaryDir root;
    JournalSession s(root.path());
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    const QString subject = QStringLiteral("Leadership");
    p->_start_study_sitting(subject, *find_subject(p->full_question_bank, subject));
    s.answer(QLatin1Char('C'));
    s.click(find<QPushButton>(p, QStringLiteral("study_check_button")));
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    QVERIFY(s.settle_storage());
    const QString rows = QStringLiteral(
        "SELECT count(*) || ' ' || count(DISTINCT attempt_key) || ' ' || sum(CASE WHEN answer <>"
        " '' THEN 1 ELSE 0 END) FROM question_record WHERE mode = 'study'");
    const QStringList here =
        sql_rows(s.db_path(), QStringLiteral("SELECT count(*) || ' 1 ' || sum(answer <> '')"
                                             " FROM question_record WHERE mode = 'study'"));
    QCOMPARE(here.size(), 1);
    QVERIFY2(!here[0].startsWith(QLatin1String("0 ")), qPrintable(here[0]));
    QTRY_COMPARE_WITH_TIMEOUT(server.owner_query(QStringLiteral("portal_study"), rows),
                              std::optional<QString>(here[0]), 10000);
    QCOMPARE(server.owner_query(QStringLiteral("portal_study"),
                                QStringLiteral("SELECT count(*) FROM attempt")),
             std::optional<QString>("0"));
}

// The server's sittings are asked for off the event thread: with the table held by another
// transaction, the login goes on to the subject selection at once, and the exam begun on the
// other PC is offered when the answer comes; an answer that finds the student in an exam
// offers nothing.
void TestCentrePortal::the_login_does_not_wait_for_the_server() {
    test::CentreServer server;
    QVERIFY(serve(server, QStringLiteral("portal_wait")));
    QTemporaryDir first_root, second_root;
    JournalSession first(first_root.path());
    begin_exam_on(first, "PC-A");
    QTRY_COMPARE_WITH_TIMEOUT(
        server.owner_query(QStringLiteral("portal_wait"),
                           QStringLiteral("SELECT pc FROM sitting WHERE NOT finished")),
        std::optional<QString>("PC-A"), 10000);
    first.close();

    JournalSession second(second_root.path());
    qputenv("QUELVO_CENTRE_PC", "PC-B");
    for (const bool in_an_exam : {false, true}) {
        QUELVO_PRO* b = second.launch();
        wait_until_connected(b);
        // Another session holds the table: the server's answer waits for its commit.
        ServerConnection holder(server.owner_conninfo(QStringLiteral("portal_wait")));
        QString why;
        QVERIFY2(holder.open(&why), qPrintable(why));
        QSqlQuery lock(holder.database());
        QVERIFY(holder.database().transaction());
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLE sitting IN ACCESS EXCLUSIVE MODE")));
        // Resumed, but not taken over: the exam stays PC-A's, to be offered again.
        second.boxes().answers = {true, false};
        second.login(NAME);
        QVERIFY(b->subject_selection_screen() && b->subject_selection_screen()->isVisible());
        QCOMPARE(second.boxes().shown.size(), std::size_t(0));
        if (in_an_exam)
            second.start_practice();
        const int asked = int(second.console.size());
        QVERIFY(holder.database().commit());
        if (!in_an_exam) {
            QTRY_COMPARE_WITH_TIMEOUT(second.boxes().shown.size(), std::size_t(2), 10000);
            QCOMPARE(second.boxes().shown[0].title, QStringLiteral("Resume Exam"));
            QCOMPARE(second.boxes().shown[1].title, QStringLiteral("Exam Open on Another PC"));
            QVERIFY(!b->_journal_live());
            QVERIFY2(second.boxes().shown[0].text.contains(
                         QStringLiteral("unfinished Leadership exam (1 of 100 answered")),
                     qPrintable(second.boxes().shown[0].text));
        } else {
            // The answer has come (the worker answers its questions in order: a second one
            // is answered after it) and offered nothing.
            auto answered = std::make_shared<std::atomic<bool>>(false);
            b->_centre_sync()->ask_open_sittings(NAME, [answered](auto) { *answered = true; });
            QTRY_VERIFY_WITH_TIMEOUT(answered->load(), 10000);
            QTest::qWait(50);
            QCOMPARE(second.boxes().shown.size(), std::size_t(0));
            QVERIFY(b->_journal_live());
            QCOMPARE(int(second.console.size()), asked);
        }
    }
}

QTEST_MAIN(TestCentrePortal)
#include "test_centre_portal.moc"
