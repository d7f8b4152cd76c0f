// Times the exam window's builds and an answer click, offscreen at the screen size the
// benchmark runner gives (1920x1080): from the call until the posted show, polish and layout
// work has run. Prints `name: value unit` lines (medians).
#include "bench/support/bench_timing.h"
#include "paths/path_utils.h"
#include "portal/exam_screen.h"
#include "portal/student_portal.h"
#include "tests/support/portal_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;

namespace {

using namespace quelvo::bench;

// Runs `action`, then the posted work it caused up to the end of layout: the queued shows of
// the new widgets, their polish and the layout requests. Painting is not included (see
// time_to_paint_ms).
double time_ms(const std::function<void()>& action) {
    const auto start = Clock::now();
    action();
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    return ms_since(start);
}

// The same, followed by every other posted event, the first paint of the window included.
double time_to_paint_ms(const std::function<void()>& action) {
    const auto start = Clock::now();
    action();
    QCoreApplication::sendPostedEvents();
    return ms_since(start);
}

void write_backdrop(const QString& path) {
    QImage image(2400, 1600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 2400, 1600);
    gradient.setColorAt(0, QColor("#0d47a1"));
    gradient.setColorAt(1, QColor("#e3f2fd"));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    image.save(path, "JPG", 90);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/base/assets");
    write_backdrop(dir.path() + "/base/assets/exam_bg.jpg");
    paths::override_base_dir({dir.path() + "/base", std::nullopt});

    MainWindow window;
    PortalEnvironment env;
    env.boxes = std::make_shared<testing::ScriptedMessageBoxes>();
    env.seed = 1;
    env.stats_dir = dir.path();
    env.documents_dir = dir.path();
    env.open_file = [](const QString&) {};
    auto* portal = new QUELVO_PRO(&window, env);
    window.show();

    const QString key = QStringLiteral("Leadership");
    QuestionList list;
    for (int i = 0; i < 100; ++i) {
        QuestionItem item;
        item.question = QStringLiteral(
                            "Which of these statements about rule %1 of the public "
                            "service is correct?")
                            .arg(i + 1);
        // Options of the lengths a bank has: two wrap in the review table, two do not.
        item.options[0] = QStringLiteral(
                              "Only when the permanent secretary of the ministry "
                              "approves it in writing (%1)")
                              .arg(i + 1);
        item.options[1] = QStringLiteral("Within thirty days of the request");
        item.options[2] = QStringLiteral("Never");
        item.options[3] = QStringLiteral(
            "After the head of service has consulted the civil "
            "service commission and the unions");
        item.correct = QStringLiteral("A");
        list.push_back(item);
    }
    SittingStart start{key, QStringLiteral("practice"), list};
    start.answers.assign(60, QStringLiteral("B"));
    start.attempt_number = 1;
    portal->sitting().begin(std::move(start));
    portal->student_name = QStringLiteral("Ada");

    const int runs = 31;
    const double first = time_ms([&] { portal->show_exam_window(); });
    testing::settle();
    std::vector<double> builds;
    for (int i = 0; i < runs; ++i) {
        builds.push_back(time_ms([&] { portal->show_exam_window(); }));
        testing::settle();
    }
    std::vector<double> painted;
    for (int i = 0; i < runs; ++i) {
        painted.push_back(time_to_paint_ms([&] { portal->show_exam_window(); }));
        testing::settle();
    }
    std::printf("exam_window_first_build_100_questions: %.2f ms\n", first);
    std::printf("exam_window_build_100_questions: %.2f ms\n", median(builds));
    std::printf("exam_window_build_and_first_paint_100_questions: %.2f ms\n", median(painted));
    std::printf("[INFO] backdrop %dx%d, frame %dx%d\n",
                portal->_bg_tk ? portal->_bg_tk->width() : 0,
                portal->_bg_tk ? portal->_bg_tk->height() : 0, portal->width(), portal->height());

    std::vector<double> clicks, moves;
    for (int i = 0; i < runs; ++i) {
        clicks.push_back(time_ms([&] { portal->_exam_screen->option_rbs[i % 2]->click(); }));
        moves.push_back(time_ms([&] { portal->go_to_question((i * 7) % 100); }));
    }
    std::printf("exam_window_option_click_recolour: %.3f ms\n", median(clicks));
    std::printf("exam_window_go_to_question_recolour: %.3f ms\n", median(moves));

    // The road as the student takes it: exam window -> review -> exam window, each build
    // timed from the call, which includes tearing the previous screen down.
    std::vector<double> reviews, returns, reviews_painted, returns_painted;
    for (int i = 0; i < runs; ++i) {
        reviews.push_back(time_ms([&] { portal->show_review_answers(); }));
        testing::settle();
        returns.push_back(time_ms([&] { portal->show_exam_window(); }));
        testing::settle();
        reviews_painted.push_back(time_to_paint_ms([&] { portal->show_review_answers(); }));
        testing::settle();
        returns_painted.push_back(time_to_paint_ms([&] { portal->show_exam_window(); }));
        testing::settle();
    }
    std::printf("review_answers_build_100_questions: %.2f ms\n", median(reviews));
    std::printf("exam_window_return_from_review_100_questions: %.2f ms\n", median(returns));
    std::printf("review_answers_build_and_first_paint_100_questions: %.2f ms\n",
                median(reviews_painted));
    std::printf("exam_window_return_and_first_paint_100_questions: %.2f ms\n",
                median(returns_painted));
    return 0;
}
