#include "portal/student_portal.h"

#include "bank/bank_loader.h"
#include "imaging/lanczos.h"
#include "paths/path_utils.h"
#include "records/stats_store.h"
#include "widgets/qt_message_boxes.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace quelvo {

QFont BASE_FONT() {
    return QFont(QStringLiteral("Segoe UI"), 12);
}
QFont BASE_FONT_BOLD() {
    return QFont(QStringLiteral("Segoe UI"), 13, QFont::Bold);
}
QFont BASE_FONT_LARGE() {
    return QFont(QStringLiteral("Montserrat"), 16, QFont::Bold);
}

QImage RESAMPLE_FILTER(const QImage& source, QSize target) {
    return lanczos3_scale(source, target);
}

QSize fit_within(QSize size, QSize box) {
    if (size.isEmpty())
        return size;
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QString asset_path(const QString& relative) {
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

// The first logo name whose file exists is decoded; later names are not tried.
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
    boxes_ =
        environment_.boxes ? environment_.boxes : std::make_shared<QtMessageBoxes>(main_window);
    clock_ = environment_.clock ? environment_.clock : [] { return QDateTime::currentDateTime(); };

    // The optional font-theme hook is not part of this build: nothing to call.
    master->setWindowTitle(QStringLiteral("QUELVO PRO"));
    if (master->layout())
        master->layout()->addWidget(this);
    if (const auto icon = paths::find_app_icon())
        master->setWindowIcon(QIcon(*icon));

    pro_logo_base = load_controller_logo();
    if (pro_logo_base)
        pro_logo_img = QPixmap::fromImage(*pro_logo_base);

    student_name.clear();
    full_question_bank = load_full_question_bank();
    shuffled_question_bank = make_shuffled_pools(full_question_bank, rng_);
    _bind_close_to_default();
}

QUELVO_PRO::~QUELVO_PRO() = default;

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
    // Also show it in Explorer, selected.
    QProcess::startDetached(QStringLiteral("explorer.exe"),
                            {QStringLiteral("/select,"), QDir::toNativeSeparators(path)});
#endif
}

QuestionBank QUELVO_PRO::load_full_question_bank() {
    BankLoader loader([] { return paths::assets_dir_candidates(); }, stdout_sink());
    return loader.load_full_question_bank();
}

void QUELVO_PRO::audit_loaded_subjects() {
    quelvo::audit_loaded_subjects(full_question_bank, stdout_sink());
}

}  // namespace quelvo
