// Time to build the results screen and the score details screen of a 100-question exam, from
// the call to the end of layout, in a 1920 x 1080 window. Prints median and worst figures.

#include "bench/support/bench_timing.h"
#include "paths/path_utils.h"
#include "portal/student_portal.h"
#include "widgets/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quelvo;

namespace {

using namespace quelvo::bench;

constexpr int QUESTIONS = 100;
constexpr int ROUNDS = 41;

QuestionList make_questions() {
    const QString words = QStringLiteral(
        "which of the following statements about the public service rules financial "
        "regulations and procurement procedures applies to an officer on probation");
    const QStringList pool = words.split(QLatin1Char(' '));
    QuestionList list;
    for (int i = 0; i < QUESTIONS; ++i) {
        QStringList text;
        const int length = 8 + (i * 7) % 40;  // 8 to 47 words, a few long ones
        for (int w = 0; w < length; ++w)
            text << pool[(i + w * 3) % pool.size()];
        QuestionItem q;
        q.question = text.join(QLatin1Char(' ')) + QLatin1Char('?');
        for (int o = 0; o < 4; ++o)
            q.options[o] = QStringLiteral("Option %1 of question %2: ").arg(o).arg(i + 1) +
                           text.mid(0, 3 + (i + o) % 12).join(QLatin1Char(' '));
        q.correct = QString::fromLatin1(OPTION_LETTERS[i % 4]);
        list.push_back(q);
    }
    return list;
}

// Runs what the event loop has pending: layout requests, zero-delay jobs and painting.
void finish_layout() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// Lets the delayed jobs of a screen (wrapping after 40 and 60 ms) run, untimed.
void let_delayed_jobs_run() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 90) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    paths::override_base_dir({dir.path(), std::nullopt});

    MainWindow window;
    window.resize(1920, 1080);
    PortalEnvironment env;
    env.stats_dir = dir.path();
    env.documents_dir = dir.path();
    env.open_file = [](const QString&) {};
    // The bank of the empty asset folder reports every missing subject file: keep those lines
    // out of the figures.
    env.console = [](const QString&) {};
    auto* portal = new QUELVO_PRO(&window, env);
    window.show();
    finish_layout();

    const QString subject = QStringLiteral("Leadership");
    portal->student_name = QStringLiteral("Ada Obi");
    SittingStart start{subject, QStringLiteral("practice"), make_questions()};
    start.answers.resize(QUESTIONS);
    for (int i = 0; i < QUESTIONS; ++i)
        start.answers[i] =
            i % 5 == 4 ? QString() : QString::fromLatin1(OPTION_LETTERS[(i * 3) % 4]);
    portal->sitting().begin(std::move(start));

    std::vector<double> results_ms, details_ms, details_wrap_ms;
    QElapsedTimer t;
    for (int round = 0; round < ROUNDS; ++round) {
        t.start();
        portal->show_results({100, 80, 41, 39, 41});
        finish_layout();
        results_ms.push_back(t.nsecsElapsed() / 1e6);
        let_delayed_jobs_run();

        t.start();
        portal->show_score_details();
        finish_layout();
        details_ms.push_back(t.nsecsElapsed() / 1e6);

        // The wrap enforcement 40 ms later relays the whole table out once more.
        QThread::msleep(45);
        t.start();
        finish_layout();
        details_wrap_ms.push_back(t.nsecsElapsed() / 1e6);
        let_delayed_jobs_run();
    }
    // The first round warms caches (fonts, styles): it is left out.
    results_ms.erase(results_ms.begin());
    details_ms.erase(details_ms.begin());
    details_wrap_ms.erase(details_wrap_ms.begin());

    std::printf("show_results_100_median: %.2f ms\n", median(results_ms));
    std::printf("show_results_100_max: %.2f ms\n",
                *std::max_element(results_ms.begin(), results_ms.end()));
    std::printf("show_score_details_100_median: %.2f ms\n", median(details_ms));
    std::printf("show_score_details_100_max: %.2f ms\n",
                *std::max_element(details_ms.begin(), details_ms.end()));
    std::printf("score_details_wrap_relayout_100_median: %.2f ms\n", median(details_wrap_ms));
    std::fflush(stdout);
    return 0;
}
