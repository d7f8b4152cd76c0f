/*
 * Drives the real widgets with simulated mouse and key events and turns each step that cannot be
 * done into a TourError. The input helpers end in wait(), so the events they cause have been
 * handled when they return. Waiting is done by polling, with the event loop running between two
 * checks.
 */
#include "tour_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

namespace quelvo::tour {

void wait(int ms) {
    QTest::qWait(ms);
    // Carries out pending deleteLater() calls, so that a discarded widget is not found by the next
    // search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

void wait_until(const std::function<bool()>& ready, const QString& what, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns at once.
    while (!ready()) {
        if (clock.elapsed() > timeout_ms)
            throw TourError("timed out waiting for " + what.toStdString());
        wait(20);
    }
}

QPushButton* button(QWidget* root, const QString& text) {
    if (root) {
        for (QPushButton* b : root->findChildren<QPushButton*>()) {
            if (b->text() == text && b->isVisible())
                return b;
        }
    }
    throw TourError("no visible button \"" + text.toStdString() + "\"");
}

void click(QWidget* widget, QPoint at) {
    if (!widget)
        throw TourError("click on a missing widget");
    // QPoint(0, 0) counts as null, so it also means the middle.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    wait(30);
}

void type(QWidget* widget, const QString& text) {
    if (!widget)
        throw TourError("typing into a missing widget");
    QTest::keyClicks(widget, text, Qt::NoModifier, 25);
    wait(30);
}

void choose(QComboBox* combo, const QString& text) {
    if (!combo)
        throw TourError("no drop-down list");
    const int index = combo->findText(text);
    if (index < 0)
        throw TourError("no entry \"" + text.toStdString() + "\" in the list");
    combo->showPopup();
    wait(200);
    QAbstractItemView* view = combo->view();
    // The entry must be scrolled into view first, because visualRect() is relative to the viewport
    // that receives the click.
    view->scrollTo(combo->model()->index(index, 0));
    wait(50);
    const QRect item = view->visualRect(combo->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    wait(200);
    if (combo->currentIndex() != index)
        throw TourError("the list did not take \"" + text.toStdString() + "\"");
}

}  // namespace quelvo::tour
