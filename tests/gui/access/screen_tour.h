#pragma once

#include "tests/support/offscreen_screen.h"
#include "tests/support/portal_fixture.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace quelvo::testing {

// One screen of the application, built from nothing in a fresh fixture; returns the window
// that shows it (the main window, the REAL EXAM dialog or the splash window).
struct ScreenCase {
    QString name;
    std::function<QWidget*(PortalFixture&)> build;
};

// Splash, login, subject selection, REAL EXAM dialog, exam window, review, results, score
// details, My Progress (with an exam and without) and goodbye.
std::vector<ScreenCase> every_screen();

// One data row per screen of every_screen(), named after it, with its position as "index".
void add_every_screen_rows();

// The screen of every_screen() called `name`, built in `fixture`; nullptr when none is.
QWidget* build_screen(PortalFixture& fixture, const QString& name);

// The screen of every_screen() at `index` (a data row's "index"), built in `fixture` on the
// tour's bank, with its deferred work done; nullptr when it could not be built.
QWidget* build_screen_at(PortalFixture& fixture, int index);

// The fixture every screen case is built in: a bank with General and Professional subjects.
std::vector<std::pair<QString, int>> tour_bank();

// How a scroll area may bring a control into view: either way, or only by scrolling up and
// down (a screen that makes the student scroll sideways does not fit).
enum class ScrollReach { any, vertical };

// Why `control` cannot be seen and pressed in `top` (empty when it can): it must lie inside
// the window and inside every widget around it, or inside a scroll area that can reach it.
QString unreachable_reason(QWidget* control, QWidget* top, ScrollReach reach = ScrollReach::any);

// The visible, enabled controls under `top` that take the keyboard focus.
std::vector<QWidget*> focusable_controls(QWidget* top);

// Scrolls every scroll area around `control` so that it is in view.
void bring_into_view(QWidget* control);

}  // namespace quelvo::testing
