// Every screen built in a 1024 x 576 logical window (a 1366 x 768 laptop at 125 % scaling is a
// little larger): every button and other control lies inside the visible area, or inside a
// scroll area that can reach it.
#include "screen_tour.h"
#include "setup_bank.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

class TestSmallScreens : public QObject {
    Q_OBJECT
  private slots:
    void every_control_is_reachable_data();
    void every_control_is_reachable();
    void splash_text_wraps_to_the_card();
    void subject_selection_text_is_never_cut();
};

void TestSmallScreens::every_control_is_reachable_data() {
    add_every_screen_rows();
}

void TestSmallScreens::every_control_is_reachable() {
    QFETCH(int, index);
    PortalFixture f;
    QWidget* top = build_screen_at(f, index);
    QVERIFY(top);
    // Never larger than the screen (a maximised window may be a little smaller).
    QVERIFY2(top->width() <= 1024 && top->height() <= 576,
             qPrintable(QStringLiteral("%1x%2").arg(top->width()).arg(top->height())));

    QStringList faults;
    int buttons = 0;
    for (QWidget* control : focusable_controls(top)) {
        buttons += qobject_cast<QAbstractButton*>(control) ? 1 : 0;
        const QString why = unreachable_reason(control, top);
        if (!why.isEmpty()) {
            const auto* button = qobject_cast<QAbstractButton*>(control);
            faults << QStringLiteral("%1 \"%2\": %3")
                          .arg(QString::fromLatin1(control->metaObject()->className()),
                               button ? button->text() : control->objectName(), why);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(buttons > 0 || every_screen()[static_cast<std::size_t>(index)].name == "goodbye");
}

void TestSmallScreens::splash_text_wraps_to_the_card() {
    // The instructions wrap at the card's real width: no line runs off its right edge.
    PortalFixture f;
    QWidget* top = every_screen().front().build(f);
    QVERIFY(top);
    settle();
    auto* area = top->findChild<QScrollArea*>(QStringLiteral("splash_scroll_area"));
    QVERIFY(area);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    for (QLabel* label : area->widget()->findChildren<QLabel*>())
        QVERIFY2(label->geometry().right() <= area->viewport()->width(), qPrintable(label->text()));
    top->close();
}

void TestSmallScreens::subject_selection_text_is_never_cut() {
    // The instructions keep every line: laid out at their full wrapped height inside a scroll
    // area that reaches their last line, while the rows below stay in the window.
    PortalFixture f;
    install_bank(f.portal(), tour_bank());
    QWidget* top = build_screen(f, QStringLiteral("subject selection"));
    QVERIFY(top);
    settle();
    auto* label = top->findChild<QLabel*>(QStringLiteral("instructions_label"));
    auto* area = top->findChild<QScrollArea*>(QStringLiteral("instructions_scroll"));
    QVERIFY(label && area);
    QVERIFY(label->text().endsWith(QStringLiteral("to begin.")));
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(label->height())
                            .arg(label->heightForWidth(label->width()))));
    const int bottom = label->mapTo(area->widget(), QPoint(0, label->height())).y();
    QVERIFY(area->verticalScrollBar()->maximum() + area->viewport()->height() >= bottom);
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    auto* last_row = top->findChild<QWidget*>(QStringLiteral("my_progress_row"));
    QVERIFY(last_row && last_row->isVisible());
    QVERIFY(last_row->mapTo(top, QPoint(0, last_row->height())).y() <= top->height());
    top->close();
}

int main(int argc, char** argv) {
    use_offscreen_screen(1024, 576);
    QApplication app(argc, argv);
    TestSmallScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_small_screens.moc"
