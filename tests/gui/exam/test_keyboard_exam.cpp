// A whole exam taken with the keyboard alone, every key sent through the window system: the
// letter keys choose, N and P move, S starts the Submit road, the real question boxes are
// answered with Return and Escape, and the review screen is left with Return. The attempt
// ends on the results screen with the score of the keys pressed.
#include "exam_helpers.h"
#include "paths/path_utils.h"
#include "portal/review_screen.h"
#include "widgets/cell_table.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Answers the real modal boxes as they come up, each with the next key of the script, sent
// to the box's own window.
class BoxKeys : public QObject {
  public:
    std::deque<Qt::Key> keys;
    QStringList titles;

    BoxKeys() {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || box == last_)
                return;
            if (keys.empty()) {
                box->done(QMessageBox::No);  // unscripted: the test will fail on the titles
                return;
            }
            last_ = box;
            titles << box->windowTitle();
            const Qt::Key key = keys.front();
            keys.pop_front();
            QTest::keyClick(box->windowHandle(), key);
        });
        timer_.start();
    }

  private:
    QTimer timer_;
    QPointer<QMessageBox> last_;
};

}  // namespace

class TestKeyboardExam : public QObject {
    Q_OBJECT
  private slots:
    void whole_exam_by_keyboard();
};

void TestKeyboardExam::whole_exam_by_keyboard() {
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/base"));
    paths::override_base_dir({dir.path() + QStringLiteral("/base"), std::nullopt});
    MainWindow window;
    window.resize(1280, 800);
    PortalEnvironment env;  // the real message boxes
    env.seed = 7;
    env.stats_dir = dir.path();
    env.documents_dir = dir.path();
    env.open_file = [](const QString&) {};
    auto* p = new QUELVO_PRO(&window, env);
    set_exam(p, QStringLiteral("Leadership"), 5);  // correct: A, B, C, D, A
    p->show_exam_window();
    settle();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.windowHandle(), k, modifiers);
        settle();
    };
    key(Qt::Key_A);  // question 1: A, right
    key(Qt::Key_N);
    key(Qt::Key_C);  // question 2: C, wrong...
    key(Qt::Key_N);
    key(Qt::Key_C, Qt::ShiftModifier);  // question 3: C, right
    key(Qt::Key_P);
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 2 of 5"));
    key(Qt::Key_B);  // ...changed to B, right
    key(Qt::Key_N);
    key(Qt::Key_N);
    key(Qt::Key_A);  // question 4: A, wrong; question 5 left unanswered
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 4 / 5"));
    QCOMPARE(p->sitting().answers["Leadership"],
             (std::vector<QString>{"A", "B", "C", "A", QString()}));

    // S: "Review Answers", Return = Yes: the review screen; its Return opens the first row.
    BoxKeys boxes;
    boxes.keys = {Qt::Key_Return};
    key(Qt::Key_S);
    QCOMPARE(boxes.titles, QStringList{"Review Answers"});
    QVERIFY(p->_review_screen && p->_review_screen->_review_table->isVisible());
    // The exam window's keys are gone: S and A do nothing on the review screen.
    key(Qt::Key_A);
    key(Qt::Key_S);
    QCOMPARE(boxes.titles.size(), 1);
    QCOMPARE(p->sitting().answers["Leadership"][0], QStringLiteral("A"));
    key(Qt::Key_Return);
    QCOMPARE(p->_exam_screen->question_number_label->text(), QStringLiteral("Question 1 of 5"));
    QVERIFY(p->_exam_screen->option_rbs[0]->isChecked());

    // S again: Escape = No to the review, then Yes to both confirmations.
    boxes.keys = {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Return};
    key(Qt::Key_S);
    settle();
    QCOMPARE(boxes.titles, (QStringList{"Review Answers", "Review Answers", "Final Confirmation",
                                        "Submit Exam"}));
    QCOMPARE(p->_submissions_recorded, 1);
    QVERIFY(p->_active_results_canvas && p->_active_results_canvas->isVisible());
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    QCOMPARE(p->_get_attempt_info(QStringLiteral("Leadership")).attempts, 1);
    QCOMPARE(*p->_get_attempt_info(QStringLiteral("Leadership")).last, 60.0);  // 3 of 5
}

QTEST_MAIN(TestKeyboardExam)
#include "test_keyboard_exam.moc"
