// Every screen action of an exam whose first question and its options are 100,000 characters
// long, with spaces and without, against a normal question: each action is timed from the
// call until its first paint (and the delayed wrapping of the tables) is done. The target is
// under 100 ms for each action. Prints `name: value unit` lines (medians of a few runs).
#include "bench/support/bench_timing.h"
#include "paths/path_utils.h"
#include "portal/exam_screen.h"
#include "portal/student_portal.h"
#include "tests/support/portal_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;

namespace {

constexpr int HUGE = 100000;
constexpr int RUNS = 5;

// Runs the action, then all the work it posted and its first paint.
double time_ms(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// The delayed jobs of a screen (table wrapping 40 to 60 ms later), timed on their own: the
// longest single event-loop pass among them, which is how long the screen stays unanswering.
double delayed_jobs_ms() {
    double worst = 0;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 150) {
        QElapsedTimer pass;
        pass.start();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        worst = std::max(worst, pass.nsecsElapsed() / 1e6);
        QThread::msleep(2);
    }
    return worst;
}

QString huge_text(bool spaces, const QString& seed) {
    const QString word = spaces ? seed + QLatin1Char(' ') : seed;
    return word.repeated(HUGE / word.size() + 1).left(HUGE);
}

QuestionList exam(const QString& first_question, const QString& first_option) {
    QuestionList list;
    for (int i = 0; i < 20; ++i) {
        QuestionItem item;
        item.question = i == 0 ? first_question
                               : QStringLiteral("Which statement about rule %1 is correct?").arg(i);
        for (int l = 0; l < 4; ++l)
            item.options[l] =
                i == 0 && l < 2 ? first_option : QStringLiteral("Option %1 of %2").arg(l).arg(i);
        item.correct = QStringLiteral("A");
        list.push_back(item);
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    paths::override_base_dir({dir.path(), std::nullopt});
    MainWindow window;
    window.resize(1920, 1080);
    PortalEnvironment env;
    env.boxes = std::make_shared<testing::ScriptedMessageBoxes>();
    env.seed = 1;
    env.stats_dir = dir.path();
    env.documents_dir = dir.path();
    env.open_file = [](const QString&) {};
    // The empty asset folder's missing-subject lines stay out of the figures.
    env.console = [](const QString&) {};
    auto* portal = new QUELVO_PRO(&window, env);
    window.show();
    QApplication::processEvents();

    struct Variant {
        const char* name;
        QString question;
        QString option;
    };
    const std::vector<Variant> variants = {
        {"normal", QStringLiteral("Which statement about the public service rules is correct?"),
         QStringLiteral("Only when the permanent secretary approves it in writing")},
        {"100k_with_spaces", huge_text(true, QStringLiteral("regulation")),
         huge_text(true, QStringLiteral("procurement"))},
        {"100k_without_spaces", huge_text(false, QStringLiteral("x")),
         huge_text(false, QStringLiteral("y"))},
        {"100k_question_only", huge_text(true, QStringLiteral("regulation")),
         QStringLiteral("Never")},
        {"100k_options_only", QStringLiteral("Which is correct?"),
         huge_text(true, QStringLiteral("procurement"))},
    };
    const QString key = QStringLiteral("Leadership");
    double worst = 0;
    for (const Variant& v : variants) {
        std::vector<double> build, click, away, back, review, review_jobs, results, details,
            details_jobs;
        for (int run = 0; run < RUNS; ++run) {
            portal->sitting().begin({key, QStringLiteral("practice"), exam(v.question, v.option)});
            portal->student_name = QStringLiteral("Ada");
            build.push_back(time_ms([&] { portal->show_exam_window(); }));
            if (run == 0)
                std::printf("[INFO] %s: window %dx%d\n", v.name, window.width(), window.height());
            click.push_back(time_ms([&] { portal->_exam_screen->option_rbs[0]->click(); }));
            away.push_back(time_ms([&] { portal->go_to_question(5); }));
            back.push_back(time_ms([&] { portal->go_to_question(0); }));
            review.push_back(time_ms([&] { portal->show_review_answers(); }));
            review_jobs.push_back(delayed_jobs_ms());
            results.push_back(time_ms([&] { portal->show_results({20, 1, 1, 0, 5.0}); }));
            delayed_jobs_ms();
            details.push_back(time_ms([&] { portal->show_score_details(); }));
            details_jobs.push_back(delayed_jobs_ms());
        }
        const std::vector<std::pair<const char*, double>> figures = {
            {"exam_window_build", bench::upper_median(build)},
            {"option_click", bench::upper_median(click)},
            {"go_to_other_question", bench::upper_median(away)},
            {"go_to_huge_question", bench::upper_median(back)},
            {"review_build", bench::upper_median(review)},
            {"review_delayed_work", bench::upper_median(review_jobs)},
            {"results_build", bench::upper_median(results)},
            {"score_details_build", bench::upper_median(details)},
            {"score_details_delayed_work", bench::upper_median(details_jobs)},
        };
        for (const auto& [name, ms] : figures) {
            std::printf("huge_texts_%s_%s: %.1f ms\n", v.name, name, ms);
            worst = std::max(worst, ms);
        }
        std::fflush(stdout);
    }
    std::printf("huge_texts_slowest_action: %.1f ms\n", worst);
    return worst < 100 ? 0 : 2;
}
