// QtMessageBoxes: modal boxes with plain text, answered by keys, closed for a submission.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/qt_message_boxes.h"

#include <QPointer>
#include <QTimer>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// The open box, once there is one.
QMessageBox* open_box() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Runs `step` on the box as soon as it is open, and goes on ticking until the box is gone.
// A key click runs a nested processEvents() that, on Windows, swallows the wake-up of the box's
// own event loop: without a further tick its exec() only returns at the next event, which
// under Wine came 30 s later.
void when_open(std::function<void(QMessageBox*)> step) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout,
                     [poll, step, answered = QPointer<QMessageBox>(), done = false]() mutable {
                         QMessageBox* box = open_box();
                         if (done) {
                             if (!answered || !answered->isVisible()) {
                                 poll->stop();
                                 poll->deleteLater();
                             }
                             return;
                         }
                         if (!box || !box->isVisible())
                             return;
                         answered = box;
                         done = true;
                         step(box);
                     });
    poll->start();
}

}  // namespace

class TestQtMessageBoxes : public QObject {
    Q_OBJECT
  private slots:
    void question_answers_by_key_and_escape_is_no() {
        QWidget window;
        QVERIFY(show_and_expose(&window));
        QtMessageBoxes boxes(&window);
        when_open([](QMessageBox* box) {
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->text(), QStringLiteral("<b>Ada</b>?"));
            QVERIFY(box->font().pointSizeF() >= 12);               // as large as the screens' text
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);  // the default is Yes
        });
        QVERIFY(boxes.ask_yes_no(QStringLiteral("Submit"), QStringLiteral("<b>Ada</b>?")));
        when_open([](QMessageBox* box) { QTest::keyClick(box->windowHandle(), Qt::Key_Escape); });
        QVERIFY(!boxes.ask_yes_no(QStringLiteral("Submit"), QStringLiteral("Sure?")));
        QVERIFY(!boxes.any_open());
    }

    void close_open_boxes_answers_no_and_ends_plain_boxes() {
        QWidget window;
        QVERIFY(show_and_expose(&window));
        QtMessageBoxes boxes(&window);
        bool seen_open = false;
        when_open([&](QMessageBox*) {
            seen_open = boxes.any_open();
            boxes.close_open_boxes();
        });
        QVERIFY(!boxes.ask_yes_no(QStringLiteral("Submit"), QStringLiteral("Sure?")));
        QVERIFY(seen_open);
        when_open([&](QMessageBox* box) {
            QCOMPARE(box->icon(), QMessageBox::Warning);
            boxes.close_open_boxes();
        });
        boxes.warning(QStringLiteral("Time"), QStringLiteral("Five minutes left"));
        QVERIFY(!boxes.any_open());
    }
};

QTEST_MAIN(TestQtMessageBoxes)
#include "test_qt_message_boxes.moc"
