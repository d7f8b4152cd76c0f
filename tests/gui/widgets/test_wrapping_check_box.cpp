// WrappingCheckBox: a check box whose name wraps at its width, ticked by a click on the name.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/wrapping_check_box.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString LONG_NAME = QStringLiteral(
    "Public Procurement, Financial Administration & the Rules of Government Accounting");

// A window of `width` holding one box, aligned left so that it keeps its own width.
struct Window {
    QWidget window;
    WrappingCheckBox* box;
    Window(const QString& name, int wrap, int width, Qt::Alignment alignment = Qt::AlignLeft) {
        auto* layout = new QVBoxLayout(&window);
        box = new WrappingCheckBox(name, &window, wrap);
        layout->addWidget(box, 0, alignment);
        layout->addStretch();
        window.resize(width, 400);
    }
};

// Lines of a wrapped label: n lines stand n - 1 leadings apart (a font's leading is 0 on
// Linux and positive on some Windows font engines).
int lines_of(QLabel* label) {
    const QFontMetricsF metrics(label->font());
    return qRound((label->height() + metrics.leading()) / metrics.lineSpacing());
}

}  // namespace

class TestWrappingCheckBox : public QObject {
    Q_OBJECT
  private slots:
    void the_name_wraps_at_the_wrap_width_or_the_room() {
        // In a wide window the name wraps at the wrap width.
        Window wide(LONG_NAME, 200, 700);
        QVERIFY(show_and_expose(&wide.window));
        QLabel* label = wide.box->name_label();
        QVERIFY(label->width() <= 200);
        QVERIFY(label->geometry().right() < wide.box->width());
        QVERIFY2(lines_of(label) >= 2, qPrintable(QString::number(label->height())));
        QCOMPARE(wide.box->height(), wide.box->heightForWidth(wide.box->width()));
        // The label's whole text fits in the box: the box is as tall as the wrapped name.
        QVERIFY(label->geometry().bottom() < wide.box->height());
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        const int wide_lines = lines_of(label);

        // A short name takes one line and no more width than it needs.
        Window shorter(QStringLiteral("Nepali"), 200, 700);
        QVERIFY(show_and_expose(&shorter.window));
        QCOMPARE(lines_of(shorter.box->name_label()), 1);
        QVERIFY(shorter.box->width() < wide.box->width());

        // A window narrower than the wrap width: the box takes the room it has and grows taller.
        Window narrow(LONG_NAME, 350, 160, {});
        QVERIFY(show_and_expose(&narrow.window));
        QLabel* narrow_label = narrow.box->name_label();
        QVERIFY(narrow.box->geometry().right() < narrow.window.width());
        QVERIFY(lines_of(narrow_label) > wide_lines);
        QVERIFY(narrow_label->heightForWidth(narrow_label->width()) <= narrow_label->height());
        QCOMPARE(narrow.box->height(), narrow.box->heightForWidth(narrow.box->width()));
    }

    void a_click_on_the_name_ticks_and_unticks_it() {
        Window w(LONG_NAME, 200, 700);
        QVERIFY(show_and_expose(&w.window));
        QLabel* label = w.box->name_label();
        QVERIFY(lines_of(label) >= 2);
        QSignalSpy clicked(w.box, &QAbstractButton::clicked);
        // On the last line of the name, a few characters in.
        const QPoint last_line(
            label->fontMetrics().averageCharWidth() * 2,
            label->heightForWidth(label->width()) - label->fontMetrics().height() / 2);
        click_through_window(label, last_line);
        QVERIFY(w.box->isChecked());
        QCOMPARE(clicked.count(), 1);
        click_through_window(label, last_line);
        QVERIFY(!w.box->isChecked());
        QCOMPARE(clicked.count(), 2);
        // The indicator itself still works too.
        click_through_window(w.box, QPoint(8, 8));
        QVERIFY(w.box->isChecked());
        QCOMPARE(clicked.count(), 3);
    }

    void the_keyboard_and_a_screen_reader_see_a_check_box_named_as_given() {
        Window w(LONG_NAME, 200, 700);
        QVERIFY(show_and_expose(&w.window));
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.box->setFocus();
        QTRY_VERIFY(w.box->hasFocus());
        // The "&" is shown as written, not taken for a shortcut marker.
        QCOMPARE(w.box->name_label()->text(), LONG_NAME);
        key_through_window(w.box, Qt::Key_Space);
        QVERIFY(w.box->isChecked());
        key_through_window(w.box, Qt::Key_Space);
        QVERIFY(!w.box->isChecked());

        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w.box);
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::CheckBox);
        QCOMPARE(access->text(QAccessible::Name), LONG_NAME);
        QVERIFY(access->actionInterface());
        access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        pump_events();
        QVERIFY(w.box->isChecked());
        QVERIFY(access->state().checked);
    }
};

QTEST_MAIN(TestWrappingCheckBox)
#include "test_wrapping_check_box.moc"
