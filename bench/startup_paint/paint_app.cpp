// paint_app: the application's own start-up sequence and screens, driven through the window
// system like a student: the splash, "Proceed", the login page, "Start Simulation Exam",
// "Submit", "Review Results" and "Open My Progress". Before each input it writes a mark into
// the paint log, and at the login page, in the exam and in My Progress the resident set.

#include "app/startup.h"
#include "paint_marks.h"
#include "paths/path_utils.h"
#include "portal/exam_screen.h"
#include "portal/login_screen.h"
#include "portal/student_portal.h"
#include "portal/subject_selection_screen.h"
#include "screens/splash_screen.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/window_input.h"
#include "widgets/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace quelvo;
using namespace quelvo::bench::paint;

namespace {

// Finds a button by its exact text and returns the first match. The visibility test matters
// because a hidden screen may still hold a button with the same text. Throws when there is none,
// which ends the run through the handler in main().
QPushButton* button(QWidget* root, const QString& text) {
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    throw std::runtime_error("no visible button " + text.toStdString());
}

// Looks a widget up by type and object name. A null root is accepted and ends in the same
// exception as a missing widget, so callers can use the result unchecked.
template <typename T>
T* child(QObject* root, const char* name) {
    T* found = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        throw std::runtime_error(std::string("no widget named ") + name);
    return found;
}

// Walks through the screens in a fixed order. A typical step waits until the screen is there,
// pauses so that its painting can finish, writes a mark and then sends the input, so what is
// painted next follows that mark in the log. boxes must be the object given to the portal's
// environment, as its answers are set here.
void run_road(const std::shared_ptr<testing::ScriptedMessageBoxes>& boxes) {
    // The start-up sequence of start_app(), up to its event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // On the heap because WA_DeleteOnClose makes the window delete itself when closed; a local
    // object would be destroyed twice.
    auto* window = new MainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("QUELVO PRO"));
    window->resize(900, 700);
    const auto icon_path = paths::find_app_icon();
    _apply_taskbar_icon(window, icon_path);
    window->hide();
    start_splash_flow(window, icon_path);

    SplashScreen* splash = nullptr;
    wait_until(
        [&] {
            // Searched again at each check, since the splash may not exist yet. The pointer is
            // captured by reference and is used after the wait.
            splash = window->findChild<SplashScreen*>();
            return splash && splash->isVisible();
        },
        "the splash");
    wait(1500);
    // The box is ticked before the mark, and the pause after it lets its repaint finish, so the
    // tick is not counted under "proceed".
    testing::click_through_window(child<QCheckBox>(splash, "agree_checkbox"), QPoint(10, 10));
    wait(300);
    mark("proceed");
    testing::click_through_window(child<QPushButton>(splash, "proceed_button"));

    QUELVO_PRO* portal = nullptr;
    wait_until(
        [&] {
            // The portal is created by the start-up flow, so it has to be found in the window's
            // tree. The tests run from left to right, which keeps a null portal or login screen
            // from being dereferenced.
            portal = window->findChild<QUELVO_PRO*>();
            return portal && portal->login_screen() && portal->login_screen()->isVisible();
        },
        "the login page");
    // Unlike the marks written before a click, this one is written once the page is visible.
    mark("login_shown");
    wait(1500);
    record_rss("login");
    testing::type_through_window(portal->login_screen()->name_entry, QStringLiteral("Ada"));
    testing::click_through_window(button(portal, QStringLiteral("Start Exam")));
    wait_until(
        [&] {
            return portal->subject_selection_screen() &&
                   portal->subject_selection_screen()->isVisible();
        },
        "the subject selection");
    wait(1000);

    mark("simulation");
    testing::click_through_window(button(portal, QStringLiteral("Start Simulation Exam")));
    wait_until(
        [&] {
            // The exam screen and its label may both be null until the exam opens, so each is
            // tested before use.
            return portal->_exam_screen && portal->_exam_screen->question_text_label &&
                   portal->_exam_screen->question_text_label->isVisible();
        },
        "the exam window");
    wait(2000);
    record_rss("exam");

    // No to "Review Answers", Yes to both confirmations: the results screen.
    boxes->answers = {false, true, true};
    mark("results");
    testing::click_through_window(button(portal, QStringLiteral("Submit")));
    wait_until([&] { return portal->findChild<QWidget*>(QStringLiteral("results_table")); },
               "the results");
    wait(1000);

    mark("score_details");
    testing::click_through_window(button(portal, QStringLiteral("Review Results")));
    wait_until([&] { return portal->findChild<QWidget*>(QStringLiteral("score_details_table")); },
               "the score details");
    wait(1000);

    // The way back to the subject selection writes no mark of its own, so its painting follows the
    // "score_details" mark.
    testing::click_through_window(button(portal, QStringLiteral("Back to Results")));
    wait_until([&] { return portal->findChild<QWidget*>(QStringLiteral("results_table")); },
               "the results again");
    wait(300);
    testing::click_through_window(button(portal, QStringLiteral("Restart Exam")));
    wait_until(
        [&] {
            return portal->subject_selection_screen() &&
                   portal->subject_selection_screen()->isVisible();
        },
        "the subject selection again");
    wait(1000);

    mark("my_progress");
    testing::click_through_window(button(portal, QStringLiteral("Open My Progress")));
    wait_until([&] { return portal->findChild<QWidget*>(QStringLiteral("my_progress_screen")); },
               "My Progress");
    wait(1500);
    record_rss("my_progress");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUELVO PRO"));
    QTemporaryDir temp;
    auto boxes = std::make_shared<testing::ScriptedMessageBoxes>();
    PortalEnvironment environment;
    environment.boxes = boxes;
    // A fixed seed keeps the portal's random choices the same from run to run.
    environment.seed = 20260307;
    environment.stats_dir = temp.path();
    environment.documents_dir = temp.path();
    environment.open_file = [](const QString&) {};
    environment.console = [](const QString&) {};
    // Has to come before run_road(): the portal is built inside the start-up flow, where main()
    // cannot pass it an environment directly.
    set_portal_environment(environment);
    try {
        run_road(boxes);
    } catch (const std::exception& error) {
        std::printf("[ERROR] %s\n", error.what());
        return 1;
    }
    mark("end");
    // std::_Exit() neither flushes stdio nor runs destructors, so buffered output would be lost
    // without this flush.
    std::fflush(stdout);
    std::_Exit(0);  // the road ends here: no goodbye screen
}
