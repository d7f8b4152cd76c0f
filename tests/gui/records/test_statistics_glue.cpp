// The controller's statistics operations on a portal whose statistics folder is a temp folder.
#include "records/stats_store.h"
#include "tests/support/portal_fixture.h"

#include <QFile>
#include <QtTest>

#include <nlohmann/json.hpp>

using namespace quelvo;
using namespace quelvo::testing;

// Drives the portal's statistics calls and checks each result from several sides: the figures
// returned, the store held in exam_stats, and quelvo_stats.json on disk. The store is made on
// demand, so the tests differ in what they call first: a look-up, a recording, or a bare save.
// Each builds its own PortalFixture, so no test depends on attempts recorded by another.
class StatisticsGlueTest : public QObject {
    Q_OBJECT
  private slots:
    void loads_on_first_use();
    void records_and_sets_the_attempt_number();
    void save_before_any_load_writes_nothing();
};

void StatisticsGlueTest::loads_on_first_use() {
    PortalFixture fixture;
    QUELVO_PRO* portal = fixture.portal();
    // These two checks must stay ahead of any statistics call, because the look-up below already
    // creates the store and sets the path.
    QVERIFY(!portal->exam_stats);
    QVERIFY(portal->_stats_path.isEmpty());

    const AttemptFigures info = portal->_get_attempt_info("Ethics");
    QCOMPARE(info.attempts, 0);
    // With no attempts, best and last are empty rather than 0, which keeps "not yet tried" apart
    // from a score of 0.
    QVERIFY(!info.best && !info.last);
    QVERIFY(portal->exam_stats);
    const QString path = fixture.stats_dir() + "/quelvo_stats.json";
    QCOMPARE(portal->_stats_path, path);
    QVERIFY(!QFile::exists(path));  // a look-up writes nothing

    // The path is fixed at the first load.
    StatsStore* store = portal->exam_stats.get();
    // A repeated call must keep the same store object; a new one would drop whatever the first
    // held in memory.
    portal->_ensure_stats_loaded();
    QCOMPARE(portal->exam_stats.get(), store);
    QVERIFY(portal->_get_student_stats_node().is_object());
    // This test sets no student name, and the entry is then filed under "Anonymous".
    QVERIFY(portal->exam_stats->document().at("students").contains("Anonymous"));
}

void StatisticsGlueTest::records_and_sets_the_attempt_number() {
    PortalFixture fixture;
    QUELVO_PRO* portal = fixture.portal();
    portal->student_name = QString::fromUtf8("Ọlá");
    portal->record_exam_result("Ethics", {100, 80, 75, 5, 75}, "practice", std::nullopt);
    QCOMPARE(portal->sitting().current_attempt_number, 1);
    SimulationAnalytics analytics;
    analytics.per_subject = {{"Psychometrics", {7, 5}}};
    analytics.weakest_subjects = {"Psychometrics"};
    // Moving the fixture's clock on by a minute gives the second attempt its own time: 14:05:09
    // becomes 14:06:09 in the history checked below.
    fixture.clock_now = fixture.clock_now.addSecs(60);
    portal->record_exam_result("Ethics", {100, 85, 80, 5, 80}, "simulation", analytics);
    QCOMPARE(portal->sitting().current_attempt_number, 2);

    const AttemptFigures info = portal->_get_attempt_info("Ethics");
    QCOMPARE(info.attempts, 2);
    QCOMPARE(*info.best, 80.0);
    QCOMPARE(*info.last, 80.0);
    QVERIFY(portal->_get_student_stats_node().contains("Ethics"));

    QFile file(portal->_stats_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto doc = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend());
    // The key is the student's name as UTF-8 bytes, which is what the parser yields from the
    // escaped text in the file; at() throws if the name was stored in another form.
    const auto& entry = doc.at("students")
                            .at("\xE1\xBB\x8C"
                                "l\xC3\xA1")
                            .at("Ethics");
    QCOMPARE(entry.at("history").at(0).at("timestamp").get<std::string>(),
             std::string("2026-03-07T14:05:09"));
    QCOMPARE(entry.at("history").at(1).at("timestamp").get<std::string>(),
             std::string("2026-03-07T14:06:09"));
    QCOMPARE(
        entry.at("last_analytics").at("per_subject").at("Psychometrics").at("correct").get<int>(),
        5);
    // Checked on the raw bytes, since parsing hides the difference: the file must hold the name's
    // first letter, U+1ECC, as an ASCII escape.
    QVERIFY(bytes.contains("\\u1ecc"));
}

void StatisticsGlueTest::save_before_any_load_writes_nothing() {
    PortalFixture fixture;
    fixture.portal()->_save_stats();
    QVERIFY(!fixture.portal()->exam_stats);
    QVERIFY(!QFile::exists(fixture.stats_dir() + "/quelvo_stats.json"));
}

QTEST_MAIN(StatisticsGlueTest)
#include "test_statistics_glue.moc"
