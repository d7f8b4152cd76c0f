// A second copy of the application holds the statistics lock and stalls (slow storage, a virus
// scan): the submission shows its results at once, the screens stay usable, nothing is written
// while the other copy holds the lock, and the attempt reaches the file once it lets go.
#include "exam_helpers.h"
#include "records/stats_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

void click(QWidget* widget) {
    QVERIFY(widget);
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(widget->window(), widget->rect().center()));
    settle();
}

nlohmann::ordered_json read_json(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    return nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
}

}  // namespace

class TestStalledStatisticsLock : public QObject {
    Q_OBJECT
  private slots:
    void results_show_at_once_and_the_attempt_is_written_after_the_other_copy();
};

void TestStalledStatisticsLock::
    results_show_at_once_and_the_attempt_is_written_after_the_other_copy() {
    PortalFixture f;
    auto* p = f.portal();
    const QString stats = f.stats_dir() + QStringLiteral("/quelvo_stats.json");

    QProcess other;
    other.start(QStringLiteral(QUELVO_STATS_LOCK_HOLDER),
                {stats, QStringLiteral("8000"), QStringLiteral("Bola")});
    QVERIFY(other.waitForStarted(10000));
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("locked"));

    // Submit through the window: no review, then yes to both confirmations.
    set_exam(p, QStringLiteral("Leadership"), 5);
    p->show_exam_window();
    settle();
    f.boxes().answers = {false, true, true};
    click(find_button(p, QStringLiteral("Submit")));

    // The results are up while the other copy still holds the lock, and they respond.
    QVERIFY(find<QLabel>(p, QStringLiteral("results_title")));
    QCOMPARE(other.state(), QProcess::Running);
    QCOMPARE(p->sitting().current_attempt_number, 1);
    QVERIFY(p->exam_stats->waiting_for_lock());
    QVERIFY(!QFile::exists(stats));
    click(find_button(p, QStringLiteral("Review Results")));
    QVERIFY(find<QWidget>(p, QStringLiteral("score_details_screen")));

    // The background retry writes the attempt once the other copy has let go.
    QElapsedTimer waited;
    waited.start();
    while (p->exam_stats->unsaved_attempts() > 0 && waited.elapsed() < 30000)
        QTest::qWait(100);
    QCOMPARE(p->exam_stats->unsaved_attempts(), std::size_t(0));
    QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
    const auto doc = read_json(stats);
    QCOMPARE(doc["students"]["Bola"]["Ethics"]["attempts"].get<int>(), 1);
    QCOMPARE(doc["students"]["Ada"]["Leadership"]["attempts"].get<int>(), 1);
}

QTEST_MAIN(TestStalledStatisticsLock)
#include "test_stalled_statistics_lock.moc"
