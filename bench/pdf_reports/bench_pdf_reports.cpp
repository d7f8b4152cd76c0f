// Times both PDF reports: the detailed report of a 100-question exam with long question texts
// and the summary of a Simulation Exam, each with a transparent logo. Prints the median of
// several runs beside the written file's size.

#include "reports/detailed_report.h"
#include "reports/summary_report.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quelvo;
using namespace quelvo::reports;

namespace {

// Draws a disc of radius 125 around the centre (130, 130) and leaves the corners transparent, so
// the saved image has real alpha for the reports to handle. At the centre the colour is (20, 122,
// 83): whole-number division gives 90 + 32 and 40 + 43.
QString make_logo(const QTemporaryDir& dir) {
    QImage logo(260, 260, QImage::Format_RGBA8888);
    // QImage leaves new pixels uninitialised, so the fill has to come before the disc.
    logo.fill(Qt::transparent);
    for (int y = 0; y < 260; ++y) {
        for (int x = 0; x < 260; ++x) {
            const double dx = x - 130, dy = y - 130;
            if (dx * dx + dy * dy <= 125 * 125)
                logo.setPixelColor(x, y, QColor(20, 90 + x / 4, 40 + y / 3));
        }
    }
    // The file lives in dir, so the returned path is good only as long as the caller keeps dir
    // alive.
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    logo.save(path);
    return path;
}

struct Figure {
    double median_ms = 0;
    qint64 bytes = 0;
};

// Calls run once per round and returns the middle duration. rounds must be at least 1, as the
// median is read from a vector that would otherwise be empty. A run that yields no path ends the
// measurement with a zeroed Figure.
Figure measure(const std::function<std::optional<QString>()>& run, int rounds) {
    std::vector<double> ms;
    qint64 bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto path = run();
        // Taken before the path is checked and the file size read, so neither adds to the figure.
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!path) {
            std::printf("[ERROR] report not written\n");
            return {};
        }
        // Overwritten in each round: the size returned is that of the last report.
        bytes = QFileInfo(*path).size();
    }
    std::sort(ms.begin(), ms.end());
    // The odd round counts used below have a true middle: 21 rounds give index 10, 41 give index
    // 20.
    return {ms[ms.size() / 2], bytes};
}

}  // namespace

int main() {
    QTemporaryDir dir;
    const QString logo = make_logo(dir);
    const QDateTime when(QDate(2025, 3, 7), QTime(14, 5, 9));

    DetailedReportData detailed;
    detailed.student_name = QStringLiteral("Adéọlá Ƙwaƙwalwa");
    detailed.subject = QStringLiteral("REAL EXAM");
    detailed.logo_path = logo;
    detailed.folder = dir.filePath(QStringLiteral("Documents"));
    detailed.timestamp = when;
    for (int i = 1; i <= 100; ++i) {
        QuestionItem q;
        q.question = QStringLiteral(
                         "Under the Public Service Rules and the Financial Regulations "
                         "currently in force, which of the following officers is "
                         "responsible for approving case %1, given that the "
                         "department’s vote has been exhausted and a virement has "
                         "been requested “urgently” by the head of the unit — and "
                         "what must accompany the request?")
                         .arg(i);
        q.options = {QStringLiteral("The Permanent Secretary, with a written justification"),
                     QStringLiteral("The Accountant-General, together with the revised cash "
                                    "plan and the approval of the Minister of Finance"),
                     QStringLiteral("The Head of Service"), QStringLiteral("The Auditor-General")};
        q.correct = QStringLiteral("B");
        detailed.questions.push_back(q);
        // Cycles through right, wrong and blank: question 1 gets the correct B, 2 gets A, 3 stays
        // empty. Over 100 questions that makes 34 right, 33 wrong and 33 blank.
        detailed.answers.push_back(i % 3 == 0 ? QString() : (i % 3 == 1 ? "B" : "A"));
    }

    SummaryReportData summary;
    summary.figures = {100, 80, 75, 5, 75};
    summary.student_name = detailed.student_name;
    summary.subject = QStringLiteral("Simulation Exam");
    summary.mentor_comment = QStringLiteral(
        "Great job! You are a CBT “Pathfinder”\n"
        "Very good performance — push a bit more to enter Legend territory!");
    summary.mentor_name = QStringLiteral("Your Exam Mentor");
    summary.mentor_contact = QStringLiteral("+000 000 000 0000");
    summary.weakest_subjects = {QStringLiteral("Financial Regulations"),
                                QStringLiteral("Code of Conduct"), QStringLiteral("Leadership")};
    summary.logo_path = logo;
    summary.folder = detailed.folder;
    summary.timestamp = when;

    // The data is complete by now and captured by reference, so preparing it is not timed.
    const Figure d = measure([&] { return write_detailed_report(detailed); }, 21);
    const Figure s = measure([&] { return write_summary_report(summary); }, 41);
    std::printf("detailed_report_100_questions: %.2f ms\n", d.median_ms);
    std::printf("detailed_report_100_questions_size: %lld bytes\n",
                static_cast<long long>(d.bytes));
    std::printf("summary_report: %.2f ms\n", s.median_ms);
    std::printf("summary_report_size: %lld bytes\n", static_cast<long long>(s.bytes));
    // measure() reports a failed run as zero bytes, which becomes exit code 1 here.
    return d.bytes > 0 && s.bytes > 0 ? 0 : 1;
}
