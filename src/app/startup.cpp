#include "app/startup.h"

#include "bank/bank_preload.h"
#include "console/log_file.h"
#include "imaging/lanczos.h"
#include "imaging/resample.h"
#include "paths/path_utils.h"
#include "portal/student_portal.h"
#include "reports/report_files.h"
#include "screens/splash_screen.h"
#include "widgets/accessibility.h"
#include "widgets/focus_ring.h"
#include "widgets/return_key.h"
#include "widgets/window_state.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace quelvo {

// The intro's logo: why it loads differently from the controller's, see load_controller_logo in
// portal/student_portal.cpp.
std::optional<QPixmap> _load_logo_image(QSize max_size) {
    for (const QString& name : paths::LOGO_NAMES) {
        const QString path = paths::asset_path(name);
        if (!QFileInfo::exists(path))
            continue;
        QImageReader reader(path);
        const QImage image = reader.read();
        if (!image.isNull()) {
            const QSize size = fit_within(image.size(), max_size);
            const QImage scaled = size == image.size() ? image : lanczos3_scale(image, size);
            if (!scaled.isNull())
                return QPixmap::fromImage(scaled);
        }
        // The toolkit's own loader, at the natural size, for PNG and GIF files.
        const QString lower = name.toLower();
        if (lower.endsWith(QLatin1String(".png")) || lower.endsWith(QLatin1String(".gif"))) {
            QPixmap pixmap(path);
            if (!pixmap.isNull())
                return pixmap;
        }
    }
    return std::nullopt;
}

void _apply_taskbar_icon(MainWindow* main_window, const std::optional<QString>& icon_path) {
    if (icon_path) {
        const QIcon icon = shared_icon(*icon_path);
        if (!icon.isNull())
            main_window->setWindowIcon(icon);
    }
    const QString png = paths::resource_path(paths::PNG_ICON_RELATIVE);
    if (QFileInfo::exists(png)) {
        const QPixmap pixmap(png);
        if (!pixmap.isNull()) {
            // The default icon of every window created from now on.
            const QIcon icon(pixmap);
            QApplication::setWindowIcon(icon);
            main_window->setWindowIcon(icon);
        }
    }
}

namespace {

constexpr int INTRO_SIZE = 420;
constexpr int INTRO_MARGIN = 16;

// The borderless intro window, on top, a third of the way down the primary screen.
QWidget* build_intro_window(MainWindow* main_window) {
    const bool owned = main_window && main_window->isVisible();
    auto* intro = new QWidget(owned ? main_window : nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                                 Qt::WindowStaysOnTopHint |
                                                                 Qt::X11BypassWindowManagerHint);
    intro->setObjectName(QStringLiteral("loading_intro"));
    intro->setAttribute(Qt::WA_DeleteOnClose);
    intro->setWindowTitle(QStringLiteral("QUELVO PRO"));
    intro->setStyleSheet(QStringLiteral("background: #0b1020;"));
    intro->setFixedSize(INTRO_SIZE, INTRO_SIZE);

    QApplication::processEvents();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_size = screen ? screen->size() : QSize(INTRO_SIZE, INTRO_SIZE);
    intro->move(floor_div(screen_size.width() - INTRO_SIZE, 2),
                floor_div(screen_size.height() - INTRO_SIZE, 3));
    if (const auto icon = paths::find_app_icon())
        intro->setWindowIcon(shared_icon(*icon));
    return intro;
}

QLabel* intro_label(QWidget* frame, const QString& text, const QString& colour, const QFont& font) {
    auto* label = new QLabel(text, frame);
    label->setStyleSheet(QStringLiteral("color: %1; background: #0b1020;").arg(colour));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The logo, else the name in large letters.
void add_intro_title(QWidget* frame, QVBoxLayout* column) {
    if (const auto logo = _load_logo_image()) {
        auto* label = new QLabel(frame);
        label->setObjectName(QStringLiteral("intro_logo"));
        label->setPixmap(*logo);
        label->setAlignment(Qt::AlignCenter);
        column->addSpacing(30);
        column->addWidget(label, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        return;
    }
    column->addSpacing(40);
    column->addWidget(intro_label(frame, QStringLiteral("QUELVO PRO"), QStringLiteral("white"),
                                  QFont(QStringLiteral("Segoe UI"), 22, QFont::Bold)),
                      0, Qt::AlignHCenter);
    column->addSpacing(16);
}

// Single line in the fixed frame: where Segoe UI is missing, the fallback family is wider and
// would cut the line off at both ends, so the size steps down until it fits.
QFont loading_line_font(const QString& text) {
    QFont font(QStringLiteral("Segoe UI"), 12);
    while (font.pointSize() > 8 &&
           QFontMetrics(font).horizontalAdvance(text) > INTRO_SIZE - 2 * INTRO_MARGIN)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

// The loading line, the moving bar and the motto under the title; returns the bar.
QProgressBar* add_intro_progress(QWidget* frame, QVBoxLayout* column) {
    const QString loading_text =
        QStringLiteral("Wait a moment, your QUELVO PRO experience is loading");
    column->addWidget(intro_label(frame, loading_text, QStringLiteral("#b7c0d8"),
                                  loading_line_font(loading_text)),
                      0, Qt::AlignHCenter);
    column->addSpacing(8 + 6);
    auto* progress = new QProgressBar(frame);
    progress->setObjectName(QStringLiteral("intro_progress"));
    progress->setRange(0, 0);  // indeterminate; the style animates it
    progress->setTextVisible(false);
    progress->setFixedSize(260, 12);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    column->addSpacing(14 + 8);
    column->addWidget(intro_label(frame, QStringLiteral("Your Exam Success Partner"),
                                  QStringLiteral("#9fb0cf"), QFont(QStringLiteral("Segoe UI"), 11)),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return progress;
}

// Closes the intro after max(500, duration_ms), or later when the bank is not loaded by then,
// and calls `on_done`.
void close_intro_when_ready(QWidget* intro, QProgressBar* progress, std::function<void()> on_done,
                            int duration_ms, std::shared_ptr<BankPreload> bank) {
    auto finish = [intro, progress, on_done] {
        progress->setRange(0, 1);
        intro->close();
        if (on_done)
            on_done();
    };
    QTimer::singleShot(std::max(500, duration_ms), intro, [intro, finish, bank] {
        // A bank that takes longer than the intro keeps it up until it is loaded.
        if (bank && !bank->ready())
            bank->when_ready(intro, finish);
        else
            finish();
    });
}

}  // namespace

QWidget* show_loading_intro(MainWindow* main_window, std::function<void()> on_done, int duration_ms,
                            std::shared_ptr<BankPreload> bank) {
    QWidget* intro = build_intro_window(main_window);
    auto* frame = new QWidget(intro);
    auto* outer = new QVBoxLayout(intro);
    outer->setContentsMargins(INTRO_MARGIN, INTRO_MARGIN, INTRO_MARGIN, INTRO_MARGIN);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    add_intro_title(frame, column);
    QProgressBar* progress = add_intro_progress(frame, column);

    intro->show();
    intro->raise();
    QTimer::singleShot(150, intro, [intro] { release_stay_on_top(intro); });
    close_intro_when_ready(intro, progress, std::move(on_done), duration_ms, std::move(bank));
    return intro;
}

namespace {

// Runs `then` once `window` has painted for the first time (right after that paint has gone
// to the screen), or after 200 ms when no paint comes.
class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget* window, std::function<void()> then)
        : QObject(window), then_(std::move(then)) {
        window->installEventFilter(this);
        QTimer::singleShot(200, this, [this] { run(); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { run(); });
        return false;
    }

  private:
    void run() {
        if (auto then = std::exchange(then_, nullptr))
            then();
        deleteLater();
    }

    std::function<void()> then_;
};

void after_first_paint(QWidget* window, std::function<void()> then) {
    if (window)
        new AfterFirstPaint(window, std::move(then));
    else if (then)
        then();
}

PortalEnvironment& portal_environment() {
    static PortalEnvironment environment;
    return environment;
}

}  // namespace

void set_portal_environment(PortalEnvironment environment) {
    portal_environment() = std::move(environment);
}

LineSink console_with_log_file(const PortalEnvironment& environment) {
    const QString folder =
        environment.stats_dir.isEmpty() ? QDir::currentPath() : environment.stats_dir;
    LineSink console = environment.console ? environment.console : stdout_sink();
    auto log = std::make_shared<LogFile>(QDir(folder).filePath(QStringLiteral("quelvo.log")),
                                         environment.clock, console);
    return both_sinks(std::move(console), log_file_sink(std::move(log)));
}

void start_portal(MainWindow* main_window, std::shared_ptr<BankPreload> bank) {
    main_window->show();
    const auto children =
        main_window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        child->deleteLater();

    // Every console line goes to the log file beside the statistics file too: on Windows there
    // is no console to read it on.
    PortalEnvironment environment = portal_environment();
    environment.console = console_with_log_file(environment);
    environment.bank = std::move(bank);
    auto* portal = new QUELVO_PRO(main_window, std::move(environment));
    // Reports that a killed write left half done under their ".part" name.
    reports::remove_stale_report_parts(portal->documents_dir(), QDateTime::currentDateTime());
    portal->audit_loaded_subjects();
    std::fflush(stdout);
    portal->show_login_page();
}

void proceed_callback(MainWindow* main_window) {
    // The bank loads on its own threads while the intro shows, from the intro's first paint
    // on: on a two-core PC, loading from the start would slow the intro's appearance.
    auto bank = std::make_shared<BankPreload>(
        load_from_folders([] { return paths::assets_dir_candidates(); }),
        BankPreload::Start::Later);
    QWidget* intro = show_loading_intro(
        main_window, [main_window, bank] { start_portal(main_window, bank); }, 1500, bank);
    after_first_paint(intro, [bank] { bank->start(); });
}

void start_splash_flow(MainWindow* main_window, const std::optional<QString>& icon_path) {
    FocusRing::install();  // the splash screen's controls show their focus too
    ReturnKey::install();
    install_accessibility();
    // On top at first, modal and with its icon from the first show on: one native window, made
    // and mapped once.
    SplashWindowSetup setup;
    setup.stay_on_top = true;
    setup.modality = Qt::ApplicationModal;
    if (icon_path)
        setup.icon = shared_icon(*icon_path);
    SplashScreen* splash = nullptr;
    try {
        splash = new SplashScreen(
            main_window, [main_window] { proceed_callback(main_window); }, {}, std::move(setup));
    } catch (...) {
        splash = nullptr;
    }
    if (!splash) {
        show_loading_intro(
            main_window, [main_window] { start_portal(main_window); }, 1200);
        return;
    }
    // The main window is still hidden: closing the splash without agreeing ends the program
    // instead of leaving it running with nothing on screen.
    QObject::connect(splash, &SplashScreen::dismissed, main_window, &MainWindow::close_for_good);
    splash->raise();
    splash->activateWindow();
    QTimer::singleShot(100, splash, [splash] { release_stay_on_top(splash); });
}

int start_app() {
    QApplication::setQuitOnLastWindowClosed(false);
    auto* main_window = new MainWindow();
    main_window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(main_window, &MainWindow::closed, qApp, &QCoreApplication::quit);
    main_window->setWindowTitle(QStringLiteral("QUELVO PRO"));
    main_window->resize(900, 700);
    const auto icon_path = paths::find_app_icon();
    _apply_taskbar_icon(main_window, icon_path);
    main_window->hide();
    start_splash_flow(main_window, icon_path);
    return QApplication::exec();
}

}  // namespace quelvo
