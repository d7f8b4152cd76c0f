/*
 * Builds each of the application's screens on demand in a PortalFixture and judges from widget
 * geometry whether a control on it can be reached. The screens live in one table of names and
 * builder functions; add_every_screen_rows() turns positions in that table into test rows, and
 * build_screen_at() uses the same position to find the builder again. The builders drive the
 * portal through its own calls, so the question bank has to be installed before one that loads a
 * subject runs. The geometry helpers work on whatever window a builder returned and keep no state
 * between calls.
 */
#include "screen_tour.h"

#include "screens/splash_screen.h"
#include "setup_bank.h"
#include "tests/support/scripted_message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace quelvo::testing {

// "Leadership" must stay in this list, since start_exam() loads it by name. The long "Federal
// Civil Service" name is looked up word for word by the test of wrapped names.
std::vector<std::pair<QString, int>> tour_bank() {
    return {{QStringLiteral("Code of Conduct"), 30},
            {QStringLiteral("Computer Knowledge"), 30},
            {QStringLiteral("Financial Regulations"), 30},
            {QStringLiteral("Leadership"), 40},
            {QStringLiteral("Psychometrics"), 30},
            {QStringLiteral("Public Service Rules"), 30},
            {QStringLiteral("Federal Civil Service Strategic Implementation Plan 2025"), 30},
            {QStringLiteral("Nursing Profession"), 80},
            {QStringLiteral("ICT Profession"), 30}};
}

namespace {

QWidget* main_window_of(PortalFixture& f) {
    // The screens' own delayed steps (text wrapping, the focus given again) run first.
    QTest::qWait(150);
    return f.window();
}

// Answers every second question among the first `count`, so that a screen shows answered and
// unanswered questions together. With 20, the indexes 0, 2, ... 18 get "B": ten answers.
void start_exam(PortalFixture& f, int count) {
    QUELVO_PRO* p = f.portal();
    p->student_name = QStringLiteral("Chukwuemeka Adebayo-Okonkwo");
    p->load_questions_for_subject(QStringLiteral("Leadership"));
    // current_subject may hold nothing after the load; dereferencing it is valid only inside this
    // check. Without a subject no answers are set.
    if (p->sitting().current_subject) {
        auto& list = p->sitting().answers[*p->sitting().current_subject];
        for (std::size_t i = 0; i < list.size() && static_cast<int>(i) < count; i += 2)
            list[i] = QStringLiteral("B");
    }
}

void submit(PortalFixture& f) {
    start_exam(f, 40);
    f.portal()->_finish_submission();
}

}  // namespace

// The builders capture nothing and run only when called, so making this list is cheap and touches
// no fixture. Each expects a fresh fixture: "My Progress, no exams yet", for one, relies on no
// exam having been submitted in it.
std::vector<ScreenCase> every_screen() {
    return {
        {QStringLiteral("splash"),
         [](PortalFixture& f) -> QWidget* {
             // The callback does nothing, so no other screen is opened through it while the splash
             // is examined.
             auto* splash = new SplashScreen(
                 f.window(), [] {}, std::make_shared<ScriptedMessageBoxes>());
             QTest::qWait(150);
             return splash->window();
         }},
        {QStringLiteral("login"),
         [](PortalFixture& f) {
             f.window()->showFullScreen();
             f.portal()->show_login_page();
             return main_window_of(f);
         }},
        {QStringLiteral("subject selection"),
         [](PortalFixture& f) {
             f.window()->showFullScreen();
             f.portal()->student_name = QStringLiteral("Ada");
             f.portal()->show_subject_selection();
             return main_window_of(f);
         }},
        {QStringLiteral("REAL EXAM selection"),
         [](PortalFixture& f) -> QWidget* {
             f.window()->showFullScreen();
             f.portal()->student_name = QStringLiteral("Ada");
             f.portal()->show_subject_selection();
             f.portal()->load_real_exam();
             QTest::qWait(150);
             // The dialog is returned here, not the main window, so that controls are measured and
             // searched within the dialog.
             return f.portal()->_real_exam_dialog.data();
         }},
        {QStringLiteral("exam window"),
         [](PortalFixture& f) {
             start_exam(f, 20);
             return main_window_of(f);
         }},
        {QStringLiteral("exam window, 100 questions"),
         [](PortalFixture& f) {
             f.portal()->student_name = QStringLiteral("Ada");
             f.portal()->load_simulation_exam();
             return main_window_of(f);
         }},
        {QStringLiteral("review"),
         [](PortalFixture& f) {
             start_exam(f, 20);
             f.portal()->show_review_answers();
             return main_window_of(f);
         }},
        {QStringLiteral("results"),
         [](PortalFixture& f) {
             submit(f);
             return main_window_of(f);
         }},
        {QStringLiteral("score details"),
         [](PortalFixture& f) {
             submit(f);
             f.portal()->show_score_details();
             return main_window_of(f);
         }},
        {QStringLiteral("My Progress"),
         [](PortalFixture& f) {
             submit(f);
             f.portal()->show_my_progress();
             return main_window_of(f);
         }},
        {QStringLiteral("My Progress, no exams yet"),
         [](PortalFixture& f) {
             f.window()->showFullScreen();
             f.portal()->student_name = QStringLiteral("Ada");
             f.portal()->show_my_progress();
             return main_window_of(f);
         }},
        {QStringLiteral("goodbye"),
         [](PortalFixture& f) {
             f.window()->showFullScreen();
             f.portal()->show_goodbye_and_exit();
             return main_window_of(f);
         }},
    };
}

// Climbs from the control to `top`, with `r` as the rectangle that must still fit, in `top`
// coordinates. On leaving a scroll area, `r` becomes the area's own rectangle: from there on it is
// the area that has to be visible. Nested areas are handled by the same step, one after the other.
QString unreachable_reason(QWidget* control, QWidget* top, ScrollReach reach) {
    QRect r(control->mapTo(top, QPoint(0, 0)), control->size());
    if (control->width() < 8 || control->height() < 8)
        return QStringLiteral("squeezed to %1x%2").arg(control->width()).arg(control->height());
    for (QWidget* a = control->parentWidget(); a && a != top; a = a->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(a->parentWidget());
        if (area && a == area->viewport()) {
            // Inside a scroll area: reachable when its scroll range covers the control.
            auto* scroll = qobject_cast<QScrollArea*>(area);
            // Only a QScrollArea has a content widget to measure against. For other scrolling
            // widgets, such as tables, the range checks are skipped and just the area itself is
            // judged further up.
            QWidget* content = scroll ? scroll->widget() : nullptr;
            if (content && content->isAncestorOf(control)) {
                // Measured in the content's coordinates, so the result does not depend on how far
                // the area is scrolled now.
                const QRect inner(control->mapTo(content, QPoint(0, 0)), control->size());
                const QSize view = area->viewport()->size();
                // A view 600 wide with a horizontal maximum of 300 reaches 900. A control whose
                // right edge is at 899 passes with `any`, but fails with `vertical`, where the
                // limit stays 600. QRect::right() is the last pixel inside, hence the >= below.
                const int reach_x =
                    view.width() +
                    (reach == ScrollReach::any ? area->horizontalScrollBar()->maximum() : 0);
                const int reach_y = view.height() + area->verticalScrollBar()->maximum();
                if (inner.right() >= reach_x)
                    return QStringLiteral("beyond the width of %1").arg(area->objectName());
                if (inner.bottom() >= reach_y)
                    return QStringLiteral("beyond the scroll range of %1").arg(area->objectName());
                // Even a full scroll range is of no use through a tiny opening, so a view under 40
                // wide or 20 high counts as a fault.
                if (view.width() < 40 || view.height() < 20)
                    return QStringLiteral("scroll area %1 squeezed").arg(area->objectName());
            }
            r = QRect(area->mapTo(top, QPoint(0, 0)), area->size());
            // The loop's own step then moves on to the area's parent.
            a = area;
            continue;
        }
        // The whole rectangle has to fit: a control cut by a single pixel is reported.
        const QRect around(a->mapTo(top, QPoint(0, 0)), a->size());
        if (!around.contains(r))
            return QStringLiteral("cut off by %1 %2")
                .arg(QString::fromLatin1(a->metaObject()->className()), a->objectName());
    }
    if (!QRect(QPoint(0, 0), top->size()).contains(r))
        return QStringLiteral("outside the window: %1,%2 %3x%4 in %5x%6")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(top->width())
            .arg(top->height());
    return {};
}

// The order is that of findChildren(), not the Tab order.
std::vector<QWidget*> focusable_controls(QWidget* top) {
    std::vector<QWidget*> found;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // findChildren() also descends into child dialogs; comparing window() leaves out controls
        // that belong to another window.
        if (w->window() != top || !w->isVisibleTo(top) || !w->isEnabled())
            continue;
        // Widgets that take focus by click alone lack the TabFocus bit and drop out. One with a
        // focus proxy hands its focus to another widget, which is judged in its own right.
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        // Parts of a compound control (a scroll area's viewport, a combo box's line edit)
        // take the focus for their control.
        if (qobject_cast<QAbstractScrollArea*>(w->parentWidget()) &&
            w != qobject_cast<QAbstractScrollArea*>(w->parentWidget())->viewport())
            continue;
        found.push_back(w);
    }
    return found;
}

// Works from the innermost scroll area outwards, so each outer area scrolls to where the control
// stands after the inner ones have moved.
void bring_into_view(QWidget* control) {
    for (QWidget* a = control->parentWidget(); a; a = a->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(a->parentWidget())) {
            if (a == scroll->viewport() && scroll->widget() &&
                scroll->widget()->isAncestorOf(control))
                scroll->ensureWidgetVisible(control, 8, 8);
        }
    }
}

void add_every_screen_rows() {
    QTest::addColumn<int>("index");
    const auto screens = every_screen();
    for (int i = 0; i < static_cast<int>(screens.size()); ++i)
        QTest::newRow(qPrintable(screens[static_cast<std::size_t>(i)].name)) << i;
}

// Installs no bank and does not wait for deferred work, unlike build_screen_at(); callers do both
// themselves. The name must match exactly, including case.
QWidget* build_screen(PortalFixture& fixture, const QString& name) {
    for (const auto& screen : every_screen()) {
        if (screen.name == name)
            return screen.build(fixture);
    }
    return nullptr;
}

// `index` is not range-checked: it must come from a row made by add_every_screen_rows().
QWidget* build_screen_at(PortalFixture& fixture, int index) {
    install_bank(fixture.portal(), tour_bank());
    QWidget* top = every_screen()[static_cast<std::size_t>(index)].build(fixture);
    settle();
    return top;
}

}  // namespace quelvo::testing
