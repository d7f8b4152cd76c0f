// The exam in a process of its own, for the tests that kill it: it logs in, resumes the
// journal's exam (or starts a Leadership practice exam), and answers question after question,
// printing what the journal has committed. Modes:
//   answer <root> <name>               answer until every question is answered, then wait
//   crash-after-record <root> <name>   submit after 10 answers, die after the statistics write
//   crash-before-record <root> <name>  submit after 10 answers, die during the statistics write
//   submit <root> <name> [<n>]         submit after 10 answers and quit once all is stored;
//                                      with <n> (Linux, under the kill_at_write library), die at
//                                      the n-th write to a file from the submission on
//   submit-and-wait <root> <name>      submit after 10 answers, then wait to be killed
#include "journal_session.h"

#include "records/journal_client.h"
#include "records/replacing_file.h"
#include "records/stats_store.h"
#include "tests/support/portal_fixture.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#include <csignal>
#endif

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Ends the process at once, as a power cut or a kill would: nothing after it runs.
[[noreturn]] void die_now() {
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), 9);
#else
    std::raise(SIGKILL);
#endif
    std::abort();
}

QChar letter_for(int index) {
    return QChar(u'A' + (index * 3 + 1) % 4);
}

QByteArray answer_string(const std::vector<QString>& answers) {
    QByteArray text;
    for (const QString& a : answers)
        text += a.isEmpty() ? '-' : a[0].toLatin1();
    return text;
}

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    JournalSession session(QString::fromLocal8Bit(argv[2]));
    QUELVO_PRO* portal = session.launch();
    session.boxes().default_answer = true;  // "Resume Exam": Yes
    session.login(QString::fromLocal8Bit(argv[3]));
    const bool resumed = !session.boxes().shown.empty();
    if (resumed) {
        const auto& answers = portal->sitting().answers[*portal->sitting().current_subject];
        say("resumed " + answer_string(answers) + ' ' +
            QByteArray::number(portal->sitting().current_question_index) + ' ' +
            QByteArray::number(portal->_exam_time_left().value_or(-1)));
    } else {
        session.start_practice();
        say("started");
    }
    if (JournalClient* client = portal->_journal_client()) {
        client->set_commit_observer([](const JournalProgress& p) {
            say("committed " + answer_string(p.answers) + ' ' +
                QByteArray::number(p.current_index) + ' ' + QByteArray::number(p.time_left));
        });
    }

    const bool submit = mode != QLatin1String("answer");
    if (mode == QLatin1String("crash-after-record")) {
        portal->_after_statistics_write = [] { die_now(); };
    } else if (mode == QLatin1String("crash-before-record")) {
        portal->_ensure_stats_loaded();
        portal->exam_stats->set_before_commit([](quelvo::ReplacingFile&) { die_now(); });
    }

    // The kill_at_write library, when the test loaded it, is armed just before the submission.
    const int kill_at = argc > 4 ? QByteArray(argv[4]).toInt() : 0;
    const auto arm = [kill_at] {
#ifndef Q_OS_WIN
        if (kill_at <= 0)
            return;
        using Arm = void (*)(int);
        if (auto* arm_kill = reinterpret_cast<Arm>(dlsym(RTLD_DEFAULT, "quelvo_kill_after_writes")))
            arm_kill(kill_at);
        else
            say("no kill_at_write library");
#endif
    };

    QTimer step;
    int answered_here = 0;
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (!portal->sitting().current_subject)
            return;
        const auto& answers = portal->sitting().answers[*portal->sitting().current_subject];
        const int index = portal->sitting().current_question_index;
        if (submit && answered_here >= 10) {
            step.stop();
            session.boxes().answers = {false, true, true};  // no review, submit, submit
            say("submitting");
            // What the app writes in the background (the database's opening) is done first,
            // so that the n-th write is a write of the submission.
            session.settle_storage();
            arm();
            session.click(find<QPushButton>(portal, QStringLiteral("submit_button")));
            say("submitted");
            if (mode == QLatin1String("submit")) {
                session.settle_storage();
                say("stored");
                QTimer::singleShot(0, &app, [&app] { app.exit(0); });
            }
            return;
        }
        if (index >= 0 && index < static_cast<int>(answers.size()) &&
            answers[static_cast<std::size_t>(index)].isEmpty()) {
            session.answer(letter_for(index));
            ++answered_here;
        } else if (index + 1 < static_cast<int>(answers.size())) {
            session.click_next();
        } else {
            step.stop();
            say("done");
        }
    });
    step.start(mode == QLatin1String("answer") ? 40 : 10);
    return app.exec();
}
