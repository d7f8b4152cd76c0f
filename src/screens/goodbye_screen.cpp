/*
 * Builds the closing screen and sees that the caller's exit callback runs only once. The
 * constructor fills a centred column, places the frame in its parent's layout and, if asked to,
 * starts a one-shot timer. The button and that timer both end in the same exit method, where a
 * flag lets the first one through and turns the other away. Pictures are found through the
 * caller's lookup function, and one that can't be found is left out together with its spacing.
 */
#include "screens/goodbye_screen.h"

#include "imaging/lanczos.h"
#include "widgets/gif_player.h"
#include "widgets/soft_pulse.h"
#include "widgets/widget_colours.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo {

namespace {

const QString BACKGROUND = QStringLiteral("#0b1020");
const QSize LOGO_BOX(260, 260);

// The logo's box on a screen `screen_height` pixels high: LOGO_BOX, smaller on a low screen
// (a laptop at 125 %) so that the whole screen, GIF and button included, stays on it.
QSize logo_box(int screen_height) {
    // What the texts, the GIF and the button take besides the logo, with some room to spare.
    constexpr int besides_logo = 380;
    // A screen 1080 high leaves 700, capped at 260; one 600 high gives 220; one 480 high leaves
    // 100, which is raised to the floor of 120.
    const int side = std::clamp(screen_height - besides_logo, 120, LOGO_BOX.height());
    return {side, side};
}

// The logo reduced to fit within `box` (aspect ratio kept, never enlarged), or nothing.
std::optional<QPixmap> load_logo(const QString& path, QSize box) {
    QImageReader reader(path);
    const QImage image = reader.read();
    // An unreadable or damaged file gives a null image here, and the screen is then built without
    // a logo.
    if (image.isNull())
        return std::nullopt;
    const QSize size = image.size();
    if (size.width() <= box.width() && size.height() <= box.height())
        return QPixmap::fromImage(image);
    // A 520 x 130 image becomes 260 x 65. The lower bound of one pixel matters for extreme shapes:
    // 2000 x 2 would round down to 260 x 0, an empty size, and becomes 260 x 1.
    const QSize target = size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage scaled = lanczos3_scale(image, target);
    if (scaled.isNull())
        return std::nullopt;
    return QPixmap::fromImage(scaled);
}

QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QString& colour) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    set_text_colour(label, colour);
    return label;
}

// The application's palette with every role set, so nothing of a parent's palette reaches it.
QPalette default_palette() {
    QPalette palette = QApplication::palette();
    // Qt merges a widget's palette with its parent's by this mask: a role whose bit is clear is
    // taken from the parent, even when the copied palette holds a colour for it.
    palette.setResolveMask(~QPalette::ResolveMask(0));
    return palette;
}

}  // namespace

// The lookup is stored before the body runs because _build_ui already calls it. With a null parent
// the frame is built but placed in no layout, and the caller has to show it.
GoodbyeScreen::GoodbyeScreen(QWidget* parent, std::function<void()> on_exit,
                             AssetLookup asset_lookup, int auto_close_ms)
    : QFrame(parent), on_exit(std::move(on_exit)), asset_lookup_(std::move(asset_lookup)) {
    setObjectName(QStringLiteral("goodbye_screen"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(BACKGROUND));
    setPalette(palette);
    // A child widget doesn't paint its Window colour unless told to; without this the parent would
    // show through.
    setAutoFillBackground(true);
    _build_ui();

    if (parent) {
        // A widget can have only one layout, so an existing one is reused and a new one is made
        // only when there is none.
        QLayout* layout = parent->layout();
        if (!layout) {
            layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(this);
    }
    if (auto_close_ms != 0) {
        auto_close_timer_ = new QTimer(this);
        auto_close_timer_->setObjectName(QStringLiteral("goodbye_auto_close"));
        auto_close_timer_->setSingleShot(true);
        // A coarse timer may fire up to 5% early; the close comes after the full delay.
        auto_close_timer_->setTimerType(Qt::PreciseTimer);
        connect(auto_close_timer_, &QTimer::timeout, this, &GoodbyeScreen::_run_exit);
        // A negative delay passes the test for zero above and counts as 0. Even then the exit runs
        // from the event loop, not from inside this constructor.
        auto_close_timer_->start(std::max(0, auto_close_ms));
    }
}

void GoodbyeScreen::_build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column_widget = new QWidget(this);
    column_widget->setObjectName(QStringLiteral("goodbye_column"));
    // Equal stretches above and below keep the column in the middle of whatever height the parent
    // gives.
    outer->addStretch(1);
    outer->addWidget(column_widget, 0, Qt::AlignCenter);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(column_widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // An empty lookup function answers with an empty path, which the checks below treat like a
    // missing asset.
    auto lookup = [this](const QString& name) {
        return asset_lookup_ ? asset_lookup_(name) : QString();
    };

    QString logo_path = lookup(QStringLiteral("quelvo_logo.png"));
    // The second name is tried only when the first gives no existing file. A file that exists but
    // can't be decoded doesn't lead to the second name.
    if (logo_path.isEmpty() || !QFileInfo::exists(logo_path))
        logo_path = lookup(QStringLiteral("logo.png"));
    if (!logo_path.isEmpty() && QFileInfo::exists(logo_path)) {
        // With no screen to ask, the height passed on is 780, which leaves 400 after the deduction
        // and so gives the full 260 box.
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        _logo = load_logo(logo_path,
                          logo_box(screen ? screen->geometry().height() : LOGO_BOX.height() * 3));
    }
    if (_logo) {
        auto* logo = new QLabel(column_widget);
        logo->setObjectName(QStringLiteral("goodbye_logo"));
        logo->setPixmap(*_logo);
        logo->setAlignment(Qt::AlignCenter);
        column->addSpacing(12);
        column->addWidget(logo, 0, Qt::AlignHCenter);
        column->addSpacing(10);
    }

    auto* thanks =
        make_label(column_widget, QStringLiteral("Thank you for using\nQUELVO PRO"),
                   QFont(QStringLiteral("Segoe UI"), 24, QFont::Bold), QStringLiteral("#ffffff"));
    thanks->setObjectName(QStringLiteral("goodbye_thanks"));
    column->addWidget(thanks, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto* partner = make_label(column_widget, QStringLiteral("Your Exam Success Partner"),
                               QFont(QStringLiteral("Segoe UI"), 14), QStringLiteral("#b7c0d8"));
    column->addWidget(partner, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    const QString gif_path = lookup(QStringLiteral("thank_you.gif"));
    if (!gif_path.isEmpty() && QFileInfo::exists(gif_path)) {
        auto* gif = new GifPlayer(column_widget, gif_path, 60, BACKGROUND);
        column->addSpacing(6);
        column->addWidget(gif, 0, Qt::AlignHCenter);
        column->addSpacing(6);
    }

    auto* closing = make_label(column_widget, QStringLiteral("Closing in a moment…"),
                               QFont(QStringLiteral("Segoe UI"), 11), QStringLiteral("#9fb0cf"));
    column->addSpacing(12);
    column->addWidget(closing, 0, Qt::AlignHCenter);
    column->addSpacing(6);

    auto* exit_now = new QPushButton(QStringLiteral("Exit Now"), column_widget);
    exit_now->setObjectName(QStringLiteral("exit_now_button"));
    exit_now->setFont(QFont(QStringLiteral("Segoe UI"), 12, QFont::Bold));
    // The toolkit's default colours: the screen's dark Window colour would otherwise reach the
    // button's outline.
    exit_now->setPalette(default_palette());
    connect(exit_now, &QPushButton::clicked, this, &GoodbyeScreen::_run_exit);
    column->addSpacing(2);
    column->addWidget(exit_now, 0, Qt::AlignHCenter);
    column->addSpacing(18);
}

void GoodbyeScreen::_run_exit() {
    // Whichever of "Exit Now" and the automatic close comes first ends the run.
    if (exited_)
        return;
    // Set before the callback runs, so that a callback which processes events, or comes back here,
    // can't start a second exit.
    exited_ = true;
    // The pointer is null when no automatic close was asked for.
    if (auto_close_timer_)
        auto_close_timer_->stop();
    if (on_exit) {
        // The callback may delete this screen, and the member function object with it. The local
        // copy stays alive until the call returns, and nothing after the call touches a member.
        auto callback = on_exit;
        callback();
    }
}

}  // namespace quelvo
