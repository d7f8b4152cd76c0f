// A student's own settings across runs of the app: the text size chosen in one exam is the
// size of the next run's exams, for that student only.
#include "journal_session.h"

#include "tests/support/portal_fixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace quelvo;
using namespace quelvo::testing;

class TestStudentSettings : public QObject {
    Q_OBJECT
  private slots:
    void text_size_is_kept_for_the_student();
};

void TestStudentSettings::text_size_is_kept_for_the_student() {
    QTemporaryDir dir;
    JournalSession s(dir.path(), 10);
    QUELVO_PRO* p = s.launch();
    s.login(QStringLiteral("Ada"));
    s.start_practice();
    QVERIFY(p->_exam_screen->question_text_label);
    const qreal normal = p->_exam_screen->question_text_label->font().pointSizeF();
    QTest::keyClick(p->window()->windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(p->window()->windowHandle(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(p->_exam_screen->question_text_label->font().pointSizeF(), normal * 1.5);
    s.close();

    p = s.launch();
    s.boxes().answers = {false};  // the unfinished exam is not resumed
    s.login(QStringLiteral("Ada"));
    QTRY_COMPARE(p->text_size_percent, 150);
    s.start_practice();
    QCOMPARE(p->_exam_screen->question_text_label->font().pointSizeF(), normal * 1.5);
    s.close();

    p = s.launch();
    s.login(QStringLiteral("Obi"));
    s.start_practice();
    QTest::qWait(200);
    QCOMPARE(p->_exam_screen->question_text_label->font().pointSizeF(), normal);
}

QTEST_MAIN(TestStudentSettings)
#include "test_student_settings.moc"
