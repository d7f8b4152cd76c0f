// The clock alone is written too: with no answer and no move for 15 s, the journal's time
// left still follows the countdown (a real wait; the other journal tests do not wait).
#include "journal_session.h"

#include "records/journal_client.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

class TestJournalClock : public QObject {
    Q_OBJECT
  private slots:
    void every_fifteen_seconds_of_the_clock_are_written();
};

void TestJournalClock::every_fifteen_seconds_of_the_clock_are_written() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    QUELVO_PRO* p = s.launch();
    s.login(QStringLiteral("Ada Obi"));
    s.start_practice();
    s.answer('B');
    p->_journal_client()->flush();
    const auto time_left = [&] {
        const std::vector<SittingFile> files = s.sittings();
        return files.empty() ? -1 : files.front().entry.time_left;
    };
    const int at_answer = time_left();
    QVERIFY(at_answer >= 3598);
    // The first clock write falls due 15 s after the exam window opened (a coarse timer may
    // run up to 5 % early): nothing before, then the time the countdown shows.
    QElapsedTimer since;
    since.start();
    int now = at_answer;
    while (now == at_answer && since.elapsed() < 30000) {
        QTest::qWait(100);
        p->_journal_client()->flush();
        now = time_left();
    }
    QVERIFY2(since.elapsed() >= 14000, qPrintable(QString::number(since.elapsed())));
    QVERIFY2(now <= at_answer - 13 && now >= at_answer - 17, qPrintable(QString::number(now)));
}

QTEST_MAIN(TestJournalClock)
#include "test_journal_clock.moc"
