// The walkthrough of the exam screen as a student takes it: from the subject selection through
// every callout to the sample exam's submission, and skipped; nothing of it reaches the
// statistics file or the sitting files. And its offer, made once per student.
#include "exam/walkthrough.h"
#include "exam_helpers.h"
#include "records/journal_client.h"
#include "records/progress_worker.h"
#include "tests/support/offscreen_screen.h"
#include "tests/support/window_input.h"
#include "widgets/callout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// What the statistics file and the sittings folder hold.
QString stored(PortalFixture& f, QUELVO_PRO* p) {
    p->_journal_client()->flush();
    const QString work = f.stats_dir();
    return QString::fromUtf8(file_bytes(work + QStringLiteral("/quelvo_stats.json")).toBase64()) +
           QDir(work + QStringLiteral("/quelvo_sittings")).entryList(QDir::Files).join(u',');
}

// One exam submitted as usual, so that the statistics file and a sitting file exist.
void submit_an_exam(PortalFixture& f, QUELVO_PRO* p) {
    set_exam(p, QStringLiteral("Leadership"), 3);
    p->show_exam_window();
    settle();
    key_through_window(p, Qt::Key_B);
    f.boxes().answers = {false, true, true};
    key_through_window(p, Qt::Key_S);
    QCOMPARE(p->_submissions_recorded, 1);
    p->show_subject_selection();
    settle();
}

void start_from_the_subject_selection(QUELVO_PRO* p) {
    click_through_window(find<QPushButton>(p, QStringLiteral("walkthrough_button")));
    settle();
    QCOMPARE(p->sitting().current_subject.value_or(QString()), WALKTHROUGH_EXAM);
    QVERIFY(p->_callout && p->_callout->isVisible());
}

}  // namespace

class TestWalkthrough : public QObject {
    Q_OBJECT
  private slots:
    void from_start_to_end_records_nothing();
    void skipped_records_nothing();
    void offered_once();
};

void TestWalkthrough::from_start_to_end_records_nothing() {
    PortalFixture f;
    auto* p = f.portal();
    submit_an_exam(f, p);
    const QString before = stored(f, p);
    start_from_the_subject_selection(p);
    QCOMPARE(p->sitting().questions[WALKTHROUGH_EXAM].size(), std::size_t(5));

    const auto& steps = walkthrough_steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Callout* callout = p->_callout;
        QVERIFY(callout);
        QCOMPARE(callout->target()->objectName(), steps[i].target);
        QCOMPARE(callout->text(), steps[i].text);
        QCOMPARE(callout->accessibleName(),
                 QStringLiteral("Step %1 of %2").arg(i + 1).arg(steps.size()));
        QCOMPARE(QApplication::focusWidget(), callout->next_button());
        // Within the window, beside its target.
        QVERIFY(p->window()->rect().contains(
            QRect(callout->mapTo(p->window(), QPoint(0, 0)), callout->size())));
        // By keyboard and by clicks in turn.
        if (i % 2 == 0)
            key_through_window(p, Qt::Key_Return);
        else
            click_through_window(callout->next_button());
    }
    settle();
    QVERIFY(!p->_callout);

    // The sample exam goes on as any exam; its submission records nothing.
    key_through_window(p, Qt::Key_A);
    key_through_window(p, Qt::Key_F);
    f.boxes().answers = {false, true, true};
    key_through_window(p, Qt::Key_S);
    settle();
    QCOMPARE(titles(f.boxes()).last(), QStringLiteral("Try the exam screen"));
    QCOMPARE(f.boxes().last().text,
             QStringLiteral("That was the exam screen. Nothing of this sample exam was recorded."));
    QVERIFY(find<QWidget>(p, QStringLiteral("subject_selection_content")));
    QCOMPARE(p->_submissions_recorded, 1);
    QCOMPARE(stored(f, p), before);
}

void TestWalkthrough::skipped_records_nothing() {
    PortalFixture f;
    auto* p = f.portal();
    submit_an_exam(f, p);
    const QString before = stored(f, p);
    start_from_the_subject_selection(p);
    key_through_window(p, Qt::Key_Return);  // one step, then Esc skips the rest
    QCOMPARE(p->_callout->target()->objectName(), walkthrough_steps()[1].target);
    key_through_window(p, Qt::Key_C);  // an answer, on the way out
    key_through_window(p, Qt::Key_Escape);
    settle();
    QVERIFY(find<QWidget>(p, QStringLiteral("subject_selection_content")));
    QVERIFY(!p->sitting().current_subject);
    QVERIFY(!p->timer_id);
    // Skipped by its button, the second time.
    start_from_the_subject_selection(p);
    click_through_window(p->_callout->skip_button());
    settle();
    QVERIFY(find<QWidget>(p, QStringLiteral("subject_selection_content")));
    QCOMPARE(stored(f, p), before);
    QVERIFY(f.boxes().shown.size() <= 3);  // the first exam's questions only
}

void TestWalkthrough::offered_once() {
    PortalFixture f;
    auto* p = f.portal();
    p->student_name = QStringLiteral("Ada");
    f.window()->show();
    p->show_subject_selection();
    settle();
    p->_offer_walkthrough();
    QTRY_VERIFY(find<Callout>(p, QStringLiteral("walkthrough_offer")));
    auto* offer = find<Callout>(p, QStringLiteral("walkthrough_offer"));
    QCOMPARE(offer->target()->objectName(), QStringLiteral("walkthrough_button"));
    QVERIFY(QApplication::focusWidget() != offer->next_button());  // the focus stays put
    click_through_window(offer->next_button());
    settle();
    QCOMPARE(p->sitting().current_subject.value_or(QString()), WALKTHROUGH_EXAM);

    // Not a second time for Ada; a first time for another student.
    p->_leave_walkthrough();
    p->_offer_walkthrough();
    p->_progress_worker()->wait_idle(5000);
    settle();
    QVERIFY(!find<Callout>(p, QStringLiteral("walkthrough_offer")));
    p->student_name = QStringLiteral("Obi");
    p->_offer_walkthrough();
    QTRY_VERIFY(find<Callout>(p, QStringLiteral("walkthrough_offer")));
}

// The smallest screen students have (1024 × 576 logical).
int main(int argc, char** argv) {
    use_offscreen_screen(1024, 576);
    QApplication app(argc, argv);
    TestWalkthrough test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_walkthrough.moc"
