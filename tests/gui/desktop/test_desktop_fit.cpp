// Every screen on a real X desktop (Xvfb with the openbox window manager, the xcb platform) at
// one of the sizes candidates' laptops and monitors have, given as QUELVO_DESKTOP=<w>x<h> and
// QUELVO_DESKTOP_SCALE (a Qt scale factor, 1 unless given): every window with its frame lies
// inside the screen's available area, every control that takes the focus lies inside its
// window's visible area or inside a scroll area that reaches it by scrolling up and down, no
// push button is squeezed below the width of its text, and no horizontal scroll bar is shown.
// With QUELVO_DESKTOP_SHOTS=<folder> each screen is also saved there as a picture.
#include "setup_bank.h"
#include "tests/gui/access/screen_tour.h"
#include "tests/support/window_input.h"
#include "tests/support/x_session.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

constexpr int TEXT_ROOM = 4;  // a pixel or two on either side of a button's text

QString describe(QWidget* w) {
    const auto* button = qobject_cast<QAbstractButton*>(w);
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(w->metaObject()->className()),
             button ? button->text() : w->objectName());
}

QString rect_text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::vector<QWidget*> shown_windows() {
    std::vector<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            windows.push_back(w);
    }
    return windows;
}

// Windows whose frame leaves the screen's available area.
QStringList windows_off_screen() {
    QStringList faults;
    for (QWidget* w : shown_windows()) {
        const QRect available = w->screen()->availableGeometry();
        const QRect frame = x_frame_geometry(w);
        if (!available.contains(frame))
            faults << QStringLiteral("window %1: frame %2 outside %3")
                          .arg(describe(w), rect_text(frame), rect_text(available));
    }
    return faults;
}

QStringList faults_in(QWidget* top) {
    QStringList faults;
    for (QWidget* control : focusable_controls(top)) {
        const QString why = unreachable_reason(control, top, ScrollReach::vertical);
        if (!why.isEmpty())
            faults << describe(control) + QStringLiteral(": ") + why;
        // A button narrower than its text shows it cut.
        auto* button = qobject_cast<QPushButton*>(control);
        const int text_width =
            button ? button->fontMetrics().horizontalAdvance(
                         QString(button->text())
                             .remove(QRegularExpression(QStringLiteral("&(?!&)")))) +
                         TEXT_ROOM
                   : 0;
        if (button && button->width() < text_width)
            faults << QStringLiteral("%1: %2 px wide, its text needs %3")
                          .arg(describe(button))
                          .arg(button->width())
                          .arg(text_width);
    }
    for (QAbstractScrollArea* area : top->findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisibleTo(top))
            continue;
        QScrollBar* bar = area->horizontalScrollBar();
        if (bar->isVisibleTo(top) || bar->maximum() > 0)
            faults << QStringLiteral("%1 scrolls sideways by %2 px")
                          .arg(describe(area))
                          .arg(bar->maximum());
    }
    return faults;
}

ScreenCase my_progress_case() {
    return {QStringLiteral("my progress"), [](PortalFixture& f) -> QWidget* {
                f.portal()->student_name = QStringLiteral("Chukwuemeka Adebayo-Okonkwo");
                for (int day = 0; day < 3; ++day) {
                    f.portal()->load_questions_for_subject(QStringLiteral("Leadership"));
                    if (f.portal()->sitting().current_subject) {
                        auto& list =
                            f.portal()->sitting().answers[*f.portal()->sitting().current_subject];
                        for (std::size_t i = 0; i < list.size(); i += 2 + day)
                            list[i] = QStringLiteral("B");
                    }
                    f.portal()->_finish_submission();
                    f.clock_now = f.clock_now.addDays(1);
                }
                f.portal()->show_my_progress();
                QTest::qWait(150);
                return f.window();
            }};
}

// The exam window with its tools in use: the largest text, the clock hidden, a question
// flagged and the calculator open beside it.
ScreenCase exam_tools_case() {
    return {QStringLiteral("exam tools"), [](PortalFixture& f) -> QWidget* {
                QUELVO_PRO* p = f.portal();
                p->student_name = QStringLiteral("Chukwuemeka Adebayo-Okonkwo");
                p->load_questions_for_subject(QStringLiteral("Leadership"));
                p->set_text_size(200);
                p->toggle_flag();
                p->toggle_time_hidden();
                p->open_calculator();
                return f.window();
            }};
}

// The walkthrough's callout at the Flag button, started from the subject selection.
ScreenCase walkthrough_case() {
    return {QStringLiteral("walkthrough"), [](PortalFixture& f) -> QWidget* {
                QUELVO_PRO* p = f.portal();
                p->student_name = QStringLiteral("Ada");
                f.window()->showFullScreen();
                p->show_subject_selection();
                QTest::qWait(150);
                p->start_walkthrough();
                for (int step = 0; step < 4; ++step)
                    p->_show_walkthrough_step(step + 1);
                QTest::qWait(150);
                return f.window();
            }};
}

std::vector<ScreenCase> desktop_screens() {
    auto screens = every_screen();
    screens.push_back(my_progress_case());
    screens.push_back(exam_tools_case());
    screens.push_back(walkthrough_case());
    return screens;
}

}  // namespace

class TestDesktopFit : public QObject {
    Q_OBJECT
  private slots:
    void every_screen_fits_data();
    void every_screen_fits();
    void hundred_questions_leave_the_question_whole();
};

void TestDesktopFit::every_screen_fits_data() {
    QTest::addColumn<int>("index");
    const auto screens = desktop_screens();
    for (int i = 0; i < static_cast<int>(screens.size()); ++i)
        QTest::newRow(qPrintable(screens[static_cast<std::size_t>(i)].name)) << i;
}

void TestDesktopFit::every_screen_fits() {
    QFETCH(int, index);
    const ScreenCase screen = desktop_screens()[static_cast<std::size_t>(index)];
    PortalFixture f;
    install_bank(f.portal(), tour_bank());
    QWidget* top = screen.build(f);
    QVERIFY(top);
    QVERIFY(QTest::qWaitForWindowExposed(top));
    settle();
    // The window manager places and frames the windows in its own time.
    QElapsedTimer placing;
    placing.start();
    while (!windows_off_screen().isEmpty() && placing.elapsed() < 5000)
        QTest::qWait(50);
    QTest::qWait(100);
    settle();

    const QString shots = qEnvironmentVariable("QUELVO_DESKTOP_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QApplication::primaryScreen()->grabWindow(0).save(
            shots + QLatin1Char('/') + QString(screen.name).replace(QLatin1Char(' '), u'_') +
            QStringLiteral(".png"));
    }
    // A fault that lasts is one: a screen still settling (its texts wrapping again) has a few
    // moments to do so on a busy machine.
    QStringList faults;
    QElapsedTimer settling;
    settling.start();
    for (;;) {
        faults = windows_off_screen();
        for (QWidget* window : shown_windows())
            faults += faults_in(window);
        if (faults.isEmpty() || settling.elapsed() > 3000)
            break;
        QTest::qWait(100);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestDesktopFit::hundred_questions_leave_the_question_whole() {
    // A question of three lines and four one-line options show whole beside 100 numbered
    // buttons: the buttons give up their room first, keep the current one in view, and a new
    // question is shown from its top.
    // Promised from the 614 logical px of 1366×768 at 125 % up; on a lower screen the card
    // scrolls to its options, which the fit of every screen checks.
    if (QApplication::primaryScreen()->availableGeometry().height() < 600)
        QSKIP("the question card scrolls on screens lower than 1366x768 at 125 %");
    PortalFixture f;
    install_bank(f.portal(), tour_bank());
    QUELVO_PRO* p = f.portal();
    p->student_name = QStringLiteral("Ada");
    p->load_simulation_exam();
    QWidget* top = f.window();
    QVERIFY(QTest::qWaitForWindowExposed(top));
    settle();
    QLabel* question = p->_exam_screen->question_text_label;
    QVERIFY(question);
    QString text;
    while (question->fontMetrics().horizontalAdvance(text) < question->maximumWidth() * 5 / 2)
        text += QStringLiteral("Which office keeps the records of service of an officer? ");
    question->setText(text.trimmed());
    // Three lines, laid out (the scroll area around the card takes a few turns to settle).
    QTRY_VERIFY_WITH_TIMEOUT(question->height() >= 3 * question->fontMetrics().lineSpacing(), 5000);
    settle();
    auto* card = top->findChild<QScrollArea*>(QStringLiteral("question_scroll"));
    QVERIFY(card);
    QCOMPARE(card->verticalScrollBar()->maximum(), 0);
    for (QRadioButton* option : p->_exam_screen->option_rbs) {
        const QRect in_window(option->mapTo(top, QPoint(0, 0)), option->size());
        QVERIFY2(QRect(QPoint(0, 0), top->size()).contains(in_window),
                 qPrintable(option->objectName()));
    }

    // To the last question by keys: its button is in view.
    for (int i = 0; i < 99; ++i)
        key_through_window(top, Qt::Key_N);
    QCOMPARE(p->sitting().current_question_index, 99);
    settle();
    auto* grid = top->findChild<QScrollArea*>(QStringLiteral("nav_buttons_scroll"));
    QVERIFY(grid);
    QPushButton* last = p->_exam_screen->nav_buttons.back();
    const QRect in_view(last->mapTo(grid->viewport(), QPoint(0, 0)), last->size());
    QVERIFY2(grid->viewport()->rect().contains(in_view), qPrintable(rect_text(in_view)));

    // A question scrolled down is left; the next one starts at its top.
    question->setText(text.repeated(30));
    QTRY_VERIFY_WITH_TIMEOUT(card->verticalScrollBar()->maximum() > 0, 5000);
    card->verticalScrollBar()->setValue(card->verticalScrollBar()->maximum());
    key_through_window(top, Qt::Key_P);
    QCOMPARE(p->sitting().current_question_index, 98);
    QCOMPARE(card->verticalScrollBar()->value(), 0);
}

int main(int argc, char** argv) {
    const QStringList size =
        qEnvironmentVariable("QUELVO_DESKTOP", QStringLiteral("1366x768")).split(QLatin1Char('x'));
    if (size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0) {
        std::printf("[ERROR] QUELVO_DESKTOP must be <width>x<height>\n");
        return 2;
    }
    const QString scale = qEnvironmentVariable("QUELVO_DESKTOP_SCALE", QStringLiteral("1"));
    qputenv("QT_SCALE_FACTOR", scale.toLatin1());
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    XSession desktop(size[0].toInt(), size[1].toInt());
    if (!desktop.failure().isEmpty()) {
        std::printf("[ERROR] no X desktop: %s\n", qPrintable(desktop.failure()));
        return 1;
    }
    QApplication app(argc, argv);
    std::printf("[INFO] %s at %s, logical %dx%d\n", qPrintable(desktop.display()),
                qPrintable(scale), QApplication::primaryScreen()->geometry().width(),
                QApplication::primaryScreen()->geometry().height());
    TestDesktopFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktop_fit.moc"
