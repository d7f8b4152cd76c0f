// FittingScrollArea: as tall as its wrapping content when the window has room, scrolling when
// not, never sideways, never taking the focus.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/fitting_scroll_area.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

QString paragraph(int sentences) {
    QString text;
    for (int i = 0; i < sentences; ++i)
        text += QStringLiteral("Sentence %1 of the notice runs on for a while before it stops. ")
                    .arg(i + 1);
    return text.trimmed();
}

// A window: a line edit, the area holding a wrapping label, a line edit, then free space.
struct Window {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    FittingScrollArea* area = new FittingScrollArea(&window);
    QWidget* content = new QWidget;
    QLabel* label = new QLabel(content);
    QLineEdit* after = new QLineEdit(&window);

    Window(int sentences, QSize size) {
        auto* inner = new QVBoxLayout(content);
        label->setWordWrap(true);
        label->setText(paragraph(sentences));
        inner->addWidget(label);
        area->setWidget(content);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(area);
        layout->addWidget(after);
        layout->addStretch();
        window.resize(size);
    }
    int needed() const { return content->heightForWidth(area->viewport()->width()); }
    QString state() const {
        return QStringLiteral("area %1x%2, viewport %3, content needs %4, bar max %5 shown %6")
            .arg(area->width())
            .arg(area->height())
            .arg(area->viewport()->width())
            .arg(needed())
            .arg(area->verticalScrollBar()->maximum())
            .arg(area->verticalScrollBar()->isVisible());
    }
    bool fits() const {
        return area->height() == needed() && area->verticalScrollBar()->maximum() == 0 &&
               !area->verticalScrollBar()->isVisible();
    }
};

// Lets the layouts answer each other's requests until nothing more is posted.
void settle() {
    for (int i = 0; i < 10; ++i)
        pump_events();
}

}  // namespace

class TestFittingScrollArea : public QObject {
    Q_OBJECT
  private slots:
    void with_room_it_is_exactly_as_tall_as_its_content() {
        Window w(6, QSize(600, 700));
        QVERIFY(show_and_expose(&w.window));
        settle();
        QVERIFY2(w.fits(), qPrintable(w.state()));
        QCOMPARE(w.content->width(), w.area->viewport()->width());
        QCOMPARE(w.area->viewport()->width(), w.area->width());
        // The content gets longer: the area follows.
        const int short_height = w.area->height();
        w.label->setText(paragraph(10));
        settle();
        QVERIFY2(w.fits(), qPrintable(w.state()));
        QVERIFY(w.area->height() > short_height);
        // And shorter again.
        w.label->setText(paragraph(6));
        settle();
        QVERIFY2(w.fits(), qPrintable(w.state()));
        QCOMPARE(w.area->height(), short_height);
        // Narrower, the text wraps onto more lines and the area grows to hold them.
        w.window.resize(300, 700);
        settle();
        // (The narrower content overflows the old height first and the bar shows for a moment;
        // it must go again once the area has grown, not stay for the last few pixels.)
        QVERIFY2(w.fits(), qPrintable(w.state()));
        QVERIFY(w.area->height() > short_height);
    }

    void without_room_it_shrinks_and_scrolls_vertically_only() {
        Window w(30, QSize(320, 260));
        QVERIFY(show_and_expose(&w.window));
        pump_events();
        QScrollBar* bar = w.area->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(w.area->height() < w.content->heightForWidth(w.area->viewport()->width()));
        // The other widgets of the window keep their room.
        QVERIFY(w.after->geometry().bottom() < w.window.height());
        QVERIFY(w.area->height() >= w.area->minimumSizeHint().height());
        // The content is laid out at the viewport's width, next to the bar, and is as tall as
        // it needs there: the bar reaches all of it and nothing runs off sideways.
        QCOMPARE(w.content->width(), w.area->viewport()->width());
        QCOMPARE(w.content->height(), w.content->heightForWidth(w.content->width()));
        QCOMPARE(bar->maximum(), w.content->height() - w.area->viewport()->height());
        QCOMPARE(w.area->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!w.area->horizontalScrollBar()->isVisible());
        // Given the room, it shows everything again and the bar goes.
        w.window.resize(320, 2000);
        settle();
        // (The content was laid out beside the bar, narrower and taller: the area must ask for
        // that height first, or the bar stays.)
        QVERIFY2(w.fits(), qPrintable(w.state()));
        QVERIFY(w.area->height() > 260);
    }

    void the_keyboard_passes_it_by() {
        Window w(30, QSize(320, 260));
        QVERIFY(show_and_expose(&w.window));
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QCOMPARE(w.area->focusPolicy(), Qt::NoFocus);
        w.before->setFocus();
        QTRY_VERIFY(w.before->hasFocus());
        key_through_window(w.before, Qt::Key_Tab);
        QVERIFY(w.after->hasFocus());
        // A click on the text leaves the focus where it was.
        click_through_window(w.label, QPoint(5, 5));
        QVERIFY(w.after->hasFocus());
    }
};

QTEST_MAIN(TestFittingScrollArea)
#include "test_fitting_scroll_area.moc"
