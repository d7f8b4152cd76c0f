// Time to build the subject selection screen and the REAL EXAM selection window, from the call
// to the end of layout, on a bank shaped like the demo bank (20 General subjects, 6 Professions).

#include "bench/support/bench_timing.h"
#include "paths/path_utils.h"
#include "portal/student_portal.h"
#include "tests/support/portal_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quelvo;

namespace {

using namespace quelvo::bench;

// The names alone make up the bank's shape: main() gives each of them 100 generated questions. The
// six Professions come last.
const char* const SUBJECTS[] = {"CBN and Monetary Policy",
                                "Civil Service Reforms & Policies",
                                "Code of Conduct",
                                "Common Law",
                                "Comprehensive Competency Framework",
                                "Computer Knowledge",
                                "FCSSIP25",
                                "FCT Abuja Current Affairs",
                                "FCTA Structure and Functions",
                                "Financial Regulations",
                                "Financial Regulations Core",
                                "General Knowledge",
                                "General Knowledge COMPRO",
                                "General Mock Test",
                                "Leadership",
                                "Nigeria Current Affairs",
                                "Nigerian Tax",
                                "Psychometrics",
                                "Public Procurement General",
                                "Public Service Rules",
                                "Accounting Profession",
                                "Human Resource Management Profession",
                                "ICT Profession",
                                "Legal Profession",
                                "Nursing Profession",
                                "Public Procurement Profession"};

// Adds the _median and _max suffixes to name. ms must not be empty, since the result of
// max_element is dereferenced without a check.
void print(const char* name, const std::vector<double>& ms) {
    std::printf("%s_median: %.2f ms\n", name, median(ms));
    std::printf("%s_max: %.2f ms\n", name, *std::max_element(ms.begin(), ms.end()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the window and the portal are built, so that paths they look up during
    // construction already fall in the temporary directory.
    paths::override_base_dir({dir.path(), std::nullopt});  // no bank files: the bank is ours

    MainWindow window;
    PortalEnvironment env;
    // Scripted answers stand in for real message boxes, which would wait for someone to click.
    env.boxes = std::make_shared<testing::ScriptedMessageBoxes>();
    env.seed = 7;
    env.stats_dir = dir.path();
    env.documents_dir = dir.path();
    env.open_file = [](const QString&) {};
    auto* portal = new QUELVO_PRO(&window, env);
    // Drops whatever the portal's constructor put in the bank, so that the subjects below are its
    // whole content.
    portal->full_question_bank.clear();
    for (const char* subject : SUBJECTS) {
        // Only the question texts are filled in; the other fields keep their default values.
        QuestionList list(100);
        for (int i = 0; i < 100; ++i)
            list[i].question = QStringLiteral("%1 question %2?").arg(QLatin1String(subject)).arg(i);
        portal->full_question_bank.emplace_back(QString::fromUtf8(subject), list);
        // The shuffled bank gets the same list under the same key as the full bank, in unshuffled
        // order. A subject added to one has to be added to the other to keep them matched.
        portal->shuffled_question_bank[QString::fromUtf8(subject)] = list;
    }
    portal->student_name = QStringLiteral("Benchmark Candidate");
    // Maximizing and settling come before the first timer start, so the window's own first show
    // and resize stay out of the figures.
    window.showMaximized();
    testing::settle();

    // "Built and laid out": the queued show of the new widgets (polish) has run and every
    // layout request is done. The first paint of the screen is measured on top of that.
    const auto finish_layout = [](QLayout* layout) {
        // Sends just these two kinds of event, for all objects, and leaves painting to the later
        // processEvents(). Queued calls go first because they may themselves ask for a new layout;
        // activate() then carries out what is still outstanding.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        layout->activate();
    };

    constexpr int RUNS = 40;
    QElapsedTimer timer;
    std::vector<double> selection_ms, selection_paint_ms;
    for (int run = 0; run < RUNS; ++run) {
        // The timer is not restarted between the two readings, so the paint figure includes the
        // build: 10 ms of build and 5 ms of painting would be recorded as 10 and 15.
        timer.start();
        portal->show_subject_selection();
        finish_layout(portal->layout());
        selection_ms.push_back(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents();
        selection_paint_ms.push_back(timer.nsecsElapsed() / 1e6);
        // Runs after both readings, so work left over from this screen is not charged to the next
        // round.
        testing::settle();
    }

    std::vector<double> dialog_ms, dialog_paint_ms;
    for (int run = 0; run < RUNS; ++run) {
        timer.start();
        portal->load_real_exam();
        // Relies on load_real_exam() returning while the window is still open. A null pointer here
        // means that no window was opened, and the benchmark stops without printing figures.
        QDialog* dialog = portal->_real_exam_dialog;
        if (!dialog) {
            std::printf("[ERROR] the REAL EXAM selection window did not open\n");
            return 1;
        }
        // The window has a layout of its own, so this one is activated instead of the portal's.
        finish_layout(dialog->layout());
        dialog_ms.push_back(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents();
        dialog_paint_ms.push_back(timer.nsecsElapsed() / 1e6);
        // Closed and settled outside the timing, so that the next round opens a new window instead
        // of meeting this one.
        dialog->close();
        testing::settle();
    }

    // Printed with the figures because the maximized size depends on the screen, and layout and
    // paint times depend on the size.
    std::printf("window: %dx%d\n", window.width(), window.height());
    print("subject_selection_build", selection_ms);
    print("subject_selection_build_and_first_paint", selection_paint_ms);
    print("real_exam_dialog_build", dialog_ms);
    print("real_exam_dialog_build_and_first_paint", dialog_paint_ms);
    return 0;
}
