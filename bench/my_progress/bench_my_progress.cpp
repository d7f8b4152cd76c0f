// The two costs of My Progress on the event thread, in a 1920 x 1080 window:
// - recording the per-question rows of a 100-question submission, 200 times, which fills the
//   database with 20,000 rows over 20 exams: the time the event thread is held (working out the
//   rows and handing them to the database's thread), and apart from it the time until the
//   transaction is on disk;
// - building the My Progress screen for that student: 200 attempts over 20 exam keys in the
//   statistics file, 20,000 rows to read, from the call to the end of layout.
// Prints median and worst wall-clock figures, and the event thread's CPU time of the build.

#include "bench/support/bench_timing.h"
#include "paths/path_utils.h"
#include "portal/student_portal.h"
#include "records/progress_worker.h"
#include "records/submitted_attempt.h"
#include "widgets/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace quelvo;

namespace {

constexpr int EXAMS = 20;
constexpr int ATTEMPTS = 200;
constexpr int QUESTIONS = 100;
constexpr int SCREEN_ROUNDS = 21;

QuestionList subject_questions(const QString& subject) {
    QuestionList list;
    for (int i = 0; i < QUESTIONS; ++i) {
        QuestionItem q;
        q.question = QStringLiteral("%1: which rule applies to an officer in case %2?")
                         .arg(subject)
                         .arg(i + 1);
        for (int o = 0; o < 4; ++o)
            q.options[o] = QStringLiteral("Option %1 of case %2").arg(o).arg(i + 1);
        q.correct = QString::fromLatin1(OPTION_LETTERS[i % 4]);
        list.push_back(q);
    }
    return list;
}

void finish_layout() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// CPU time of the event thread: the build's own work, apart from time lost to other programs
// on a busy machine.
double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double worst(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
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
    env.seed = 1;
    QDateTime clock(QDate(2026, 1, 1), QTime(8, 0));
    env.clock = [&clock] { return clock; };
    // The empty asset folder's missing-subject lines stay out of the figures.
    env.console = [](const QString&) {};
    auto* portal = new QUELVO_PRO(&window, env);
    window.show();
    finish_layout();

    portal->student_name = QStringLiteral("Ada Obi");
    portal->full_question_bank.clear();
    for (int e = 0; e < EXAMS; ++e) {
        const QString subject = QStringLiteral("Subject %1").arg(e + 1, 2, 10, QLatin1Char('0'));
        portal->full_question_bank.emplace_back(subject, subject_questions(subject));
    }

    // 200 submissions, ten per exam key; every fourth exam key is sat as a Simulation Exam
    // would be, so the weakest-subject tallies have rows to count.
    // The database is open by the time of a submission (the journal opens it when the exam
    // starts): its opening is not part of the figures.
    if (!portal->_progress_worker()) {
        std::printf("[ERROR] the progress database did not open\n");
        return 1;
    }
    std::vector<double> record_ms;
    std::vector<double> written_ms;
    QElapsedTimer t;
    for (int a = 0; a < ATTEMPTS; ++a) {
        const int e = a % EXAMS;
        const auto& [subject, list] = portal->full_question_bank[static_cast<std::size_t>(e)];
        const QString mode = e % 4 == 0 ? QStringLiteral("simulation") : QStringLiteral("practice");
        std::vector<QString> answers(QUESTIONS);
        for (int i = 0; i < QUESTIONS; ++i)
            answers[i] =
                (i + a) % 3 == 0 ? QString() : QString::fromLatin1(OPTION_LETTERS[(i * a) % 4]);
        SittingStart start{subject, QStringLiteral("practice"), list};
        start.answers = answers;
        portal->sitting().begin(std::move(start));
        clock = clock.addSecs(3600 * 7);
        portal->record_exam_result(subject, {QUESTIONS, 66, 30, 36, 30.0 + (a * 37) % 60}, mode,
                                   std::nullopt);
        SubmittedAttempt attempt;
        attempt.attempt_id = a + 1;
        attempt.student = portal->student_name;
        attempt.exam_key = subject;
        attempt.mode = mode;
        attempt.subject = subject;
        attempt.taken_at = clock;
        attempt.attempt_number = portal->sitting().current_attempt_number;
        attempt.answers = answers;
        t.start();
        portal->_record_question_rows(attempt, list);
        record_ms.push_back(t.nsecsElapsed() / 1e6);
        // The whole write, on the database's thread, as a second figure.
        t.start();
        portal->_progress_worker()->wait_idle();
        written_ms.push_back(t.nsecsElapsed() / 1e6);
    }

    std::vector<double> screen_ms;
    std::vector<double> screen_cpu_ms;
    for (int round = 0; round < SCREEN_ROUNDS; ++round) {
        portal->show_subject_selection();
        finish_layout();
        const double cpu_before = thread_cpu_ms();
        t.start();
        portal->show_my_progress();
        finish_layout();
        screen_ms.push_back(t.nsecsElapsed() / 1e6);
        screen_cpu_ms.push_back(thread_cpu_ms() - cpu_before);
    }

    std::printf("record_100_rows_median: %.2f ms\n", bench::upper_median(record_ms));
    std::printf("record_100_rows_worst: %.2f ms\n", worst(record_ms));
    std::printf("record_100_rows_until_written_median: %.2f ms\n", bench::upper_median(written_ms));
    std::printf("record_100_rows_until_written_worst: %.2f ms\n", worst(written_ms));
    std::printf("my_progress_200_attempts_20000_rows_median: %.2f ms\n",
                bench::upper_median(screen_ms));
    std::printf("my_progress_200_attempts_20000_rows_worst: %.2f ms\n", worst(screen_ms));
    std::printf("my_progress_200_attempts_20000_rows_cpu_median: %.2f ms\n",
                bench::upper_median(screen_cpu_ms));
    return 0;
}
