// EventHook: a callback on one event type of a watched widget, ending with its owner.

#include "widgets/event_hook.h"

#include <QPointer>
#include <QTest>

using namespace quelvo;

// Counts callback runs while real resize and show events reach a watched widget, to check that a
// hook ends with its owner, not with the widget it watches, and responds to its own event type
// alone.
class TestEventHook : public QObject {
    Q_OBJECT
  private slots:
    void resize_runs_the_callback_until_the_owner_goes() {
        QWidget watched;
        auto* owner = new QObject;
        int calls = 0;
        QPointer<EventHook> hook = on_resize(&watched, owner, [&] { ++calls; });
        watched.resize(200, 100);
        // Qt holds back a hidden widget's resize event until it is shown, so the baseline is read
        // after exposure.
        watched.show();
        QVERIFY(QTest::qWaitForWindowExposed(&watched));
        const int after_show = calls;
        QVERIFY(after_show >= 1);
        watched.resize(300, 120);
        QTRY_VERIFY(calls > after_show);
        delete owner;
        QVERIFY(hook.isNull());
        const int before = calls;
        watched.resize(320, 140);
        // Gives a late resize event time to arrive before the count is compared.
        QTest::qWait(20);
        QCOMPARE(calls, before);
    }

    void other_events_do_not_run_it() {
        QWidget watched;
        QObject owner;
        int calls = 0;
        new EventHook(&watched, &owner, QEvent::Show, [&] { ++calls; });
        watched.resize(50, 50);
        QCOMPARE(calls, 0);
        watched.show();
        // Showing also delivers the postponed resize, so exactly 1 means that only the Show event
        // counted.
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TestEventHook)
#include "test_event_hook.moc"
