// The bank loads while the loading intro shows: the intro keeps its duration, stays up for a
// bank that takes longer, and the portal writes the preloaded bank's console lines where and
// in the order a load of its own writes them.

#include "app/startup.h"
#include "bank/bank_preload.h"
#include "paths/path_utils.h"
#include "tests/support/portal_fixture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QtTest>

#include <future>
#include <utility>

using namespace quelvo;
using namespace quelvo::testing;

class TestBankDuringIntro : public QObject {
    Q_OBJECT
  private slots:
    void preloaded_bank_prints_the_same_lines_in_the_same_order();
    void intro_keeps_its_duration_over_a_quick_bank();
    void intro_stays_until_a_slow_bank_is_loaded();
};

void TestBankDuringIntro::preloaded_bank_prints_the_same_lines_in_the_same_order() {
    // Two subjects, one of them malformed (an error line among the info lines).
    PortalFixture here(
        {{QStringLiteral("Leadership.json"), 3}, {QStringLiteral("Code of Conduct.json"), 2}});
    QFile broken(here.assets() + QStringLiteral("/Psychometrics.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("[{");
    broken.close();
    // Built again on the same folder, now with the malformed file, and its audit.
    here.console_lines.clear();
    here.portal()->full_question_bank = here.portal()->load_full_question_bank();
    here.portal()->audit_loaded_subjects();
    const QStringList loaded_here = here.console_lines;
    QVERIFY(loaded_here.size() > 90);  // a line per subject at least, and the audit

    QStringList preloaded_lines;
    PortalEnvironment environment;
    environment.seed = 12345;
    environment.stats_dir = here.stats_dir();
    environment.documents_dir = here.documents();
    environment.console = [&](const QString& line) { preloaded_lines << line; };
    environment.bank = std::make_shared<BankPreload>(
        load_from_folders([] { return paths::assets_dir_candidates(); }));
    MainWindow window;
    auto* portal = new QUELVO_PRO(&window, environment);
    portal->audit_loaded_subjects();
    QCOMPARE(preloaded_lines, loaded_here);
    QCOMPARE(portal->full_question_bank.size(), here.portal()->full_question_bank.size());
    QCOMPARE(find_subject(portal->full_question_bank, QStringLiteral("Leadership"))->size(), 3u);
}

void TestBankDuringIntro::intro_keeps_its_duration_over_a_quick_bank() {
    PortalFixture fixture;
    auto bank = std::make_shared<BankPreload>([](const LineSink&) { return QuestionBank{}; });
    QElapsedTimer clock;
    clock.start();
    qint64 done_at = -1;
    show_loading_intro(
        fixture.window(), [&] { done_at = clock.elapsed(); }, 600, bank);
    QTRY_VERIFY_WITH_TIMEOUT(done_at >= 0, 3000);
    QVERIFY2(done_at >= 580 && done_at < 1500, qPrintable(QString::number(done_at)));
}

void TestBankDuringIntro::intro_stays_until_a_slow_bank_is_loaded() {
    PortalFixture fixture;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto bank = std::make_shared<BankPreload>([released](const LineSink&) {
        released.wait();
        return QuestionBank{};
    });
    bool set = false;
    const auto let_go = [&] {
        if (!std::exchange(set, true))
            release.set_value();
    };
    const auto on_failure = qScopeGuard(let_go);  // the preload's thread must not hang
    bool done = false;
    QPointer<QWidget> intro = show_loading_intro(
        fixture.window(), [&] { done = true; }, 500, bank);
    QTest::qWait(900);  // well past the intro's own 500 ms
    QVERIFY(!done);
    QVERIFY(intro && intro->isVisible());
    let_go();
    QTRY_VERIFY_WITH_TIMEOUT(done, 3000);
    settle();
    QVERIFY(intro.isNull());
}

QTEST_MAIN(TestBankDuringIntro)
#include "test_bank_during_intro.moc"
