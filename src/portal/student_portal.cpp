#include "portal/student_portal.h"

#include "bank/bank_loader.h"
#include "bank/bank_preload.h"
#include "console/line_sink.h"
#include "imaging/resample.h"
#include "paths/path_utils.h"
#include "records/progress_worker.h"
#include "records/stats_store.h"
#include "widgets/accessibility.h"
#include "widgets/focus_ring.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/return_key.h"
#include "widgets/window_state.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLayout>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace quelvo {

QString portal_asset_path(const QString& relative) {
    const QString base = paths::BASE_DIR();
    const QString first = paths::normalize_path(base + QStringLiteral("/assets/") + relative);
    if (QFileInfo::exists(first))
        return first;
    const QString misspelt = paths::normalize_path(base + QStringLiteral("/assests/") + relative);
    if (QFileInfo::exists(misspelt))
        return misspelt;
    return first;
}

namespace {

// The controller's logo, kept as an RGBA image of at most 260 x 260 from which the login card
// and the watermark are scaled. The first logo name whose file exists is decoded; later names
// are not tried, and a file that does not decode leaves the portal without a logo.
//
// The loading intro (app/startup.cpp, _load_logo_image) loads the same names differently, on
// purpose: it only has to show something while the bank loads, so it keeps trying (the next
// name, then the toolkit's own PNG/GIF loader at natural size) and returns a ready pixmap at
// the size it is asked for. The controller needs the pixels themselves, once, in one known
// format, and must not show a picture other than the first one found. Tests pin both ways.
std::optional<QImage> load_controller_logo() {
    for (const QString& name : paths::LOGO_NAMES) {
        const QString path = paths::asset_path(name);
        if (!QFileInfo::exists(path))
            continue;
        QImageReader reader(path);
        QImage image = reader.read();
        if (image.isNull())
            return std::nullopt;
        image = image.convertToFormat(QImage::Format_RGBA8888);
        const QSize size = fit_within(image.size(), QSize(260, 260));
        if (size != image.size()) {
            QImage scaled = RESAMPLE_FILTER(image, size);
            if (scaled.isNull())
                return std::nullopt;
            image = scaled.convertToFormat(QImage::Format_RGBA8888);
        }
        return image;
    }
    return std::nullopt;
}

// Long enough for the login page to be built and painted first.
constexpr int BACKDROP_AHEAD_DELAY_MS = 400;

std::uint64_t random_seed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

QUELVO_PRO::QUELVO_PRO(MainWindow* main_window, PortalEnvironment environment)
    : QFrame(main_window),
      master(main_window),
      rng_(environment.seed ? *environment.seed : random_seed()),
      environment_(std::move(environment)) {
    setObjectName(QStringLiteral("QUELVO_PRO"));
    FocusRing::install();            // every focused control of every screen shows a ring
    ReturnKey::install();            // Return presses the focused button, as Space does
    install_accessibility();         // what screen readers need of windows, frames and fields
    QToolTip::setFont(BASE_FONT());  // tooltips as readable as the screens' own text
    boxes_ =
        environment_.boxes ? environment_.boxes : std::make_shared<QtMessageBoxes>(main_window);
    clock_ = environment_.clock ? environment_.clock : [] { return QDateTime::currentDateTime(); };
    // Lines come from the database's and the journal's threads as well: one at a time.
    console_ = one_line_at_a_time(environment_.console ? environment_.console : stdout_sink());

    // The optional font-theme hook is not part of this build: nothing to call.
    master->setWindowTitle(QStringLiteral("QUELVO PRO"));
    if (master->layout())
        master->layout()->addWidget(this);
    if (const auto icon = paths::find_app_icon())
        master->setWindowIcon(shared_icon(*icon));

    pro_logo_base = load_controller_logo();
    if (pro_logo_base)
        pro_logo_img = QPixmap::fromImage(*pro_logo_base);

    student_name.clear();
    full_question_bank = load_full_question_bank();
    shuffled_question_bank = make_shuffled_pools(full_question_bank, rng_);
    _bind_close_to_default();
    // Submissions an earlier run left unfinished in their sitting files are completed once the
    // event loop runs (or at the login, whichever comes first).
    QTimer::singleShot(0, this, [this] { _complete_submissions(); });
    // The exam backdrop is scaled on a worker thread once the login page stands, so that no
    // exam waits for it.
    QTimer::singleShot(BACKDROP_AHEAD_DELAY_MS, this, [this] { _prepare_exam_backdrop(); });
}

QUELVO_PRO::~QUELVO_PRO() {
    // The journal's last write reads the exam fields and the clock: it runs while they exist.
    _journal_last_write();
    // The database's last jobs report to the journal and wake the centre's sync: its thread
    // ends before they go.
    _progress_thread.reset();
    _journal_state.reset();
}

void QUELVO_PRO::clear_widgets() {
    // The screen being replaced may be the one whose button handler is running now, so the
    // widgets are hidden and detached at once and deleted when control is back in the loop.
    if (QLayout* old = layout()) {
        while (QLayoutItem* item = old->takeAt(0))
            delete item;
        delete old;
    }
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    _bg_label.clear();
    _bg_tk.reset();
}

void QUELVO_PRO::_place_screen(QWidget* screen) {
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(screen);
}

void QUELVO_PRO::show_screen(QWidget* screen) {
    _place_screen(screen);
    layout()->activate();  // at the frame's size before it is first painted
    screen->show();
}

void QUELVO_PRO::disable_all_buttons() {
    for (auto* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->setEnabled(false);
}

void QUELVO_PRO::enable_all_buttons() {
    for (auto* b : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        b->setEnabled(true);
}

void QUELVO_PRO::_bind_close_x_to(std::function<void()> handler) {
    if (master)
        master->bind_close_to(std::move(handler));
}

void QUELVO_PRO::_bind_close_to_default() {
    if (master)
        master->bind_close_to_default();
}

QDateTime QUELVO_PRO::now() const {
    return clock_();
}

QString QUELVO_PRO::documents_dir() const {
    if (!environment_.documents_dir.isEmpty())
        return environment_.documents_dir;
    return QDir::homePath() + QStringLiteral("/Documents");
}

QString QUELVO_PRO::stats_dir() const {
    return environment_.stats_dir.isEmpty() ? QDir::currentPath() : environment_.stats_dir;
}

void QUELVO_PRO::open_file(const QString& path) const {
    if (environment_.open_file) {
        environment_.open_file(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#ifdef Q_OS_WIN
    // A file is also shown in Explorer, selected (a folder has just been opened there).
    if (QFileInfo(path).isFile())
        QProcess::startDetached(QStringLiteral("explorer.exe"),
                                {QStringLiteral("/select,"), QDir::toNativeSeparators(path)});
#endif
}

QuestionBank QUELVO_PRO::load_full_question_bank() {
    // A bank loaded ahead (while the loading intro showed): its console lines come out now,
    // where a load here would have written them.
    if (const auto preload = std::exchange(environment_.bank, nullptr)) {
        LoadedBank loaded = preload->take();
        for (const QString& line : loaded.lines)
            console_(line);
        return std::move(loaded.bank);
    }
    BankLoader loader([] { return paths::assets_dir_candidates(); }, console_);
    return loader.load_full_question_bank();
}

void QUELVO_PRO::audit_loaded_subjects() {
    quelvo::audit_loaded_subjects(full_question_bank, console_);
}

}  // namespace quelvo
