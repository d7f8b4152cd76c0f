/*
 * Builds a portal whose surroundings a test controls: its question files, clocks, message boxes
 * and output folders. The constructor writes the files and redirects the base folder before it
 * creates the window and then the portal. The portal's callbacks read and fill the fixture's
 * public members, so a test moves time by changing them. After an action, settle() lets posted
 * work run before the test looks at the result.
 */
#include "tests/support/portal_fixture.h"

#include "paths/path_utils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>

namespace quelvo::testing {

void write_bank_file(const QString& folder, const QString& file_name, int count,
                     const QString& prefix) {
    QDir().mkpath(folder);
    const QString tag = prefix.isEmpty() ? QFileInfo(file_name).completeBaseName() : prefix;
    QString json = QStringLiteral("[\n");
    // Correct answers cycle through A to D. With "law.json" and a count of 5, the questions run
    // from "law question 1?" to "law question 5?", and the fifth is A again; only the last has no
    // comma.
    for (int i = 0; i < count; ++i) {
        const char* letters[] = {"A", "B", "C", "D"};
        json += QStringLiteral(
                    "  {\"question\": \"%1 question %2?\", \"options\": {\"A\": \"%1 %2 a\", "
                    "\"B\": \"%1 %2 b\", \"C\": \"%1 %2 c\", \"D\": \"%1 %2 d\"}, \"correct\": "
                    "\"%3\"}%4\n")
                    .arg(tag)
                    .arg(i + 1)
                    .arg(QLatin1String(letters[i % 4]))
                    .arg(i + 1 < count ? QStringLiteral(",") : QString());
    }
    json += QStringLiteral("]");
    QFile file(folder + QLatin1Char('/') + file_name);
    if (file.open(QIODevice::WriteOnly))
        file.write(json.toUtf8());
}

PortalFixture::PortalFixture(const std::vector<std::pair<QString, int>>& subjects, bool with_logo,
                             bool real_boxes)
    : boxes_(std::make_shared<ScriptedMessageBoxes>()) {
    QDir().mkpath(assets());
    QDir().mkpath(stats_dir());
    for (const auto& [file, count] : subjects)
        write_bank_file(assets(), file, count);
    if (with_logo) {
        QImage logo(200, 100, QImage::Format_RGBA8888);
        // A new QImage holds uninitialised pixels, so it is cleared before the ellipse is drawn.
        logo.fill(Qt::transparent);
        QPainter p(&logo);
        p.setBrush(QColor("#2e7d32"));
        p.drawEllipse(10, 10, 180, 80);
        p.end();
        logo.save(assets() + QStringLiteral("/quelvo_logo.png"));
    }
    // Base folder: <temp>/base, so <temp>/base/assets does not exist and the assets are
    // found through the parent folder, like a development build.
    QDir().mkpath(root() + QStringLiteral("/base"));
    paths::override_base_dir({root() + QStringLiteral("/base"), std::nullopt});

    window_ = std::make_unique<MainWindow>();
    window_->resize(1280, 800);
    PortalEnvironment env;
    if (!real_boxes)
        env.boxes = boxes_;
    // The callbacks capture this, so the fixture must stay at its address while the portal can
    // call them.
    env.clock = [this] { return clock_now; };
    env.monotonic_ms = [this] { return steady_ms; };
    env.seed = 12345;
    env.stats_dir = stats_dir();
    env.documents_dir = documents();
    env.open_file = [this](const QString& path) { opened_files << path; };
    env.console = [this](const QString& line) { console_lines << line; };
    portal_ = new QUELVO_PRO(window_.get(), env);
}

PortalFixture::~PortalFixture() {
    // The window goes first, while the members that the callbacks use and the temporary folder
    // still exist; settle() then runs the deletions it left queued.
    window_.reset();
    settle();
}

QPushButton* find_button(QWidget* root, const QString& text) {
    if (!root)
        return nullptr;
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        // isVisibleTo() also accepts a button in a window not yet shown, as long as nothing
        // between them is hidden.
        if (b->text() == text && b->isVisibleTo(root->window()))
            return b;
    }
    // With no such button, a hidden one with the same text is returned.
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

void settle() {
    for (int i = 0; i < 3; ++i) {
        // processEvents() alone can leave deferred deletions waiting, so they are sent explicitly;
        // repeated rounds catch events posted by earlier ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

}  // namespace quelvo::testing
