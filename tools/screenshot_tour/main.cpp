// quelvo-screenshot-tour <folder> [long_option]: walks the application's screens over the
// shipped assets and saves one PNG of each main screen into <folder>, at the size it has on the
// screen (never scaled, so a picture shows exactly what a student sees). With "long_option" it
// takes only the road to the demo question with the longest answer option and saves that exam
// window. The statistics file and the PDF reports go into a temporary folder that is removed
// afterwards; no message box is shown, the tour answers each one from its script.

#include "app/startup.h"
#include "shot_album.h"
#include "tour_input.h"
#include "tour_road.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace quelvo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUELVO PRO"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quelvo.QuelvoPro"));
    const bool long_option = argc == 3 && QByteArray(argv[2]) == "long_option";
    if (argc < 2 || argc > 3 || (argc == 3 && !long_option)) {
        std::printf("[ERROR] usage: quelvo-screenshot-tour <output folder> [long_option]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir temp;
    if (!QDir().mkpath(folder) || !temp.isValid()) {
        std::printf("[ERROR] cannot prepare the folders for %s\n", qPrintable(folder));
        return 1;
    }
    const QString stats = temp.filePath(QStringLiteral("work"));
    const QString documents = temp.filePath(QStringLiteral("Documents"));
    QDir().mkpath(stats);
    QDir().mkpath(documents);

    auto boxes = std::make_shared<testing::ScriptedMessageBoxes>();
    PortalEnvironment environment;
    environment.boxes = boxes;
    // A fixed start; each submission of the tour moves it on by a day.
    auto tour_time = std::make_shared<QDateTime>(QDate(2026, 3, 7), QTime(14, 5, 9));
    environment.clock = [tour_time] { return *tour_time; };
    // The exam clock stands still at the full time: its digits are the same in every run.
    environment.monotonic_ms = [] { return qint64{0}; };
    environment.seed = 20260307;  // the same exams, and so the same pictures, at every run
    environment.stats_dir = stats;
    environment.documents_dir = documents;
    environment.open_file = [](const QString&) {};
    set_portal_environment(environment);

    tour::ShotAlbum album(folder);
    tour::TourRoad road(album, boxes, [tour_time] { *tour_time = tour_time->addDays(1); });
    int status = 0;
    try {
        if (long_option)
            road.run_long_option();
        else
            road.run();
    } catch (const tour::TourError& error) {
        std::printf("[ERROR] the tour stopped: %s\n", error.what());
        status = 1;
    }
    // A warning or an error box means a screen did not show what the tour meant to take.
    for (const auto& shown : boxes->shown) {
        if (shown.kind == QLatin1String("warning") || shown.kind == QLatin1String("error")) {
            std::printf("[WARN] unexpected %s box \"%s\": %s\n", qPrintable(shown.kind),
                        qPrintable(shown.title),
                        qPrintable(QString(shown.text).replace('\n', ' ')));
            status = 1;
        }
    }
    if (album.failed() > 0)
        status = 1;
    std::printf("[INFO] %d screenshots saved in %s\n", album.saved(), qPrintable(folder));
    return status;
}
