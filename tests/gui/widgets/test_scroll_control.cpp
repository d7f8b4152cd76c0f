// Scroll keys and wheel scrolling of scrollable tables.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/scroll_control.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// A window holding a focusable area over a 3000 x 3000 table.
struct Area {
    QWidget window;
    QScrollArea* area = nullptr;
    Area() {
        auto* layout = new QVBoxLayout(&window);
        area = new QScrollArea(&window);
        area->setFocusPolicy(Qt::StrongFocus);
        auto* table = new QWidget;
        table->setFixedSize(3000, 3000);
        area->setWidget(table);
        layout->addWidget(area);
        window.resize(400, 300);
    }
    QScrollBar* v() const { return area->verticalScrollBar(); }
    QScrollBar* h() const { return area->horizontalScrollBar(); }
};

// A wheel event at (5, 5) of `target`, handed to it.
void wheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF pos(5, 5);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The same event delivered to the top-level QWindow of `target`, as the window system delivers
// one: the window passes it on to the widget under the pointer.
void wheel_through_window(QWidget* target, QPoint angle,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF pos = target->mapTo(target->window(), QPointF(5, 5));
    QWheelEvent event(pos, target->mapToGlobal(QPointF(5, 5)), QPoint(), angle, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target->window()->windowHandle(), &event);
}

}  // namespace

class TestScrollControl : public QObject {
    Q_OBJECT
  private slots:
    void keys_map_to_steps() {
        QCOMPARE(scroll_step_for_key(Qt::Key_Up, false), std::optional(ScrollStep::LineUp));
        QCOMPARE(scroll_step_for_key(Qt::Key_End, false), std::optional(ScrollStep::Bottom));
        QCOMPARE(scroll_step_for_key(Qt::Key_Left, false), std::nullopt);
        QCOMPARE(scroll_step_for_key(Qt::Key_Left, true), std::optional(ScrollStep::LineLeft));
        QCOMPARE(scroll_step_for_key(Qt::Key_A, true), std::nullopt);
    }

    void focused_area_scrolls_on_keys_from_the_window() {
        Area a;
        new FocusScrollKeys(a.area);
        QVERIFY(show_and_expose(&a.window));
        a.area->setFocus();
        QTRY_VERIFY(a.area->hasFocus());
        key_through_window(a.area, Qt::Key_Down);
        QCOMPARE(a.v()->value(), a.v()->singleStep());
        key_through_window(a.area, Qt::Key_End);
        QCOMPARE(a.v()->value(), a.v()->maximum());
        key_through_window(a.area, Qt::Key_Home);
        QCOMPARE(a.v()->value(), 0);
        key_through_window(a.area, Qt::Key_Right);
        QCOMPARE(a.h()->value(), a.h()->singleStep());
    }

    // The keys scroll the area from anywhere in the window once its screen is current; until
    // then, and while a list that keeps its arrows has the focus, they are the focus widget's.
    void window_keys_scroll_only_while_active() {
        Area a;
        a.area->setFocusPolicy(Qt::NoFocus);  // the keys reach the window, not the area
        auto* list = new QListWidget(&a.window);
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        list->setCurrentRow(0);
        a.window.layout()->addWidget(list);
        auto* button = new QPushButton(QStringLiteral("Go"), &a.window);
        a.window.layout()->addWidget(button);
        bool current = false;
        new WindowScrollKeys(
            &a.window, a.area, [&] { return current && !list->hasFocus(); }, &a.window);
        QVERIFY(show_and_expose(&a.window));
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        key_through_window(a.area, Qt::Key_Down);  // not yet current: the list's
        QCOMPARE(list->currentRow(), 1);
        QCOMPARE(a.v()->value(), 0);
        current = true;
        key_through_window(a.area, Qt::Key_Down);  // current, but the list has the focus
        QCOMPARE(list->currentRow(), 2);
        QCOMPARE(a.v()->value(), 0);
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        key_through_window(a.area, Qt::Key_PageDown);
        QCOMPARE(a.v()->value(), a.v()->pageStep());
        key_through_window(a.area, Qt::Key_End);
        QCOMPARE(a.v()->value(), a.v()->maximum());
    }

    void application_wheel_scrolls_a_line_per_event() {
        Area a;
        auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &a.window);
        a.window.layout()->addWidget(elsewhere);
        new ApplicationWheelScroll(a.area);  // before the window has its QWindow
        QVERIFY(show_and_expose(&a.window));
        wheel_through_window(a.area->viewport(), QPoint(0, -360));  // three notches, still one line
        QCOMPARE(a.v()->value(), a.v()->singleStep());
        wheel_through_window(a.area->viewport(), QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(a.h()->value(), a.h()->singleStep());
        wheel_through_window(a.area->viewport(), QPoint(0, 0));  // a touchpad marker moves nothing
        QCOMPARE(a.v()->value(), a.v()->singleStep());
        wheel_through_window(elsewhere, QPoint(0, -120));  // anywhere in the window
        QCOMPARE(a.v()->value(), 2 * a.v()->singleStep());
    }

    void notch_wheel_scrolls_whole_notches_and_a_background_press_focuses() {
        Area a;
        auto* events = new NotchWheelScroll(&a.window, a.area, &a.window);
        a.area->viewport()->installEventFilter(events);
        a.window.installEventFilter(events);
        a.window.layout()->setContentsMargins(30, 30, 30, 30);
        QVERIFY(show_and_expose(&a.window));
        wheel(a.area->viewport(), QPoint(0, -240));
        QCOMPARE(a.v()->value(), 2 * a.v()->singleStep());
        wheel(a.area->viewport(), QPoint(0, -120), Qt::ShiftModifier);
        QCOMPARE(a.h()->value(), a.h()->singleStep());
        scroll_by_notches(a.area, QPoint(0, 120), false);
        QCOMPARE(a.v()->value(), a.v()->singleStep());

        a.area->clearFocus();
        QTRY_VERIFY(!a.area->hasFocus());
        click_through_window(&a.window, QPoint(5, 5));  // the window's own margin
        QTRY_VERIFY(a.area->hasFocus());
    }
};

QTEST_MAIN(TestScrollControl)
#include "test_scroll_control.moc"
