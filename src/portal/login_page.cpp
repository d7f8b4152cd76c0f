// The login page: a card with the logo, the name field and the guidance for the real
// examination, over a faint tiled watermark of the logo.

#include "imaging/resample.h"
#include "installation_settings.h"
#include "portal/login_screen.h"
#include "portal/student_portal.h"
#include "widgets/event_hook.h"
#include "widgets/label_metrics.h"
#include "widgets/widget_colours.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvo {

namespace {

// How long the window manager has to maximize the main window before it is sized by hand.
constexpr int MAXIMIZE_ANSWER_MS = 1000;

const QString LOGIN_PAGE_BG = QStringLiteral("#e8f5e9");

// The logo at alpha 40 over white, tiled with a 40 px gap, on a canvas of the screen's size.
QImage build_watermark(const QImage& logo, QSize screen) {
    if (logo.isNull() || screen.isEmpty())
        return {};
    QImage tile = logo.convertToFormat(QImage::Format_RGBA8888);
    // The logo's own transparency is replaced, not scaled: the whole box tints the page.
    for (int y = 0; y < tile.height(); ++y) {
        uchar* row = tile.scanLine(y);
        for (int x = 0; x < tile.width(); ++x)
            row[x * 4 + 3] = 40;
    }
    QImage canvas(screen, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    const int step_x = tile.width() + 40;
    const int step_y = tile.height() + 40;
    for (int y = 0; y < screen.height(); y += step_y) {
        for (int x = 0; x < screen.width(); x += step_x)
            painter.drawImage(x, y, tile);
    }
    painter.end();
    return canvas;
}

QLabel* card_label(QWidget* card, const QString& text, const QFont& font, const QString& colour) {
    auto* label = new QLabel(text, card);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: #ffffff;").arg(colour));
    return label;
}

}  // namespace

void QUELVO_PRO::show_login_page() {
    _bind_close_to_default();
    _maximize_main_window();
    clear_widgets();
    auto* screen = new LoginScreen(*this);
    // The frame takes the page's colour (the screens after it inherit it).
    fill_background(this, screen->page_colour());
    show_screen(screen);
    screen->name_entry->setFocus();
}

LoginScreen* QUELVO_PRO::login_screen() const {
    return findChild<LoginScreen*>(QString(), Qt::FindDirectChildrenOnly);
}

void QUELVO_PRO::start_exam() {
    if (LoginScreen* screen = login_screen())
        screen->start_exam();
}

// The main window fills the screen: maximized, else (a window manager that refuses) the
// screen's available area with the frame inside it. The window manager is given time to
// answer: on a busy desktop it may report the window unmaximized for a moment on its way from
// full screen to maximized, and a screen-sized geometry set then would leave the frame past the
// screen's edges for good.
void QUELVO_PRO::_maximize_main_window() {
    if (!master)
        return;
    master->showMaximized();
    QApplication::processEvents();
    QTimer::singleShot(MAXIMIZE_ANSWER_MS, master.data(), [window = master] {
        if (!window || !window->isVisible() ||
            (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        const QScreen* screen = window->screen();
        if (!screen)
            return;
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                               frame.right() - inner.right(), frame.bottom() - inner.bottom());
        window->setGeometry(screen->availableGeometry().marginsRemoved(margins));
    });
}

void QUELVO_PRO::_login_as(const QString& name) {
    student_name = name;
    _load_student_settings();
    if (_journal_offer_resume())
        return;
    show_subject_selection();
    _offer_walkthrough();
}

// Built at the frame's size, so that the first placement is the final one.
LoginScreen::LoginScreen(QUELVO_PRO& portal) : QWidget(&portal), portal_(portal) {
    setObjectName(QStringLiteral("login_screen"));
    setGeometry(portal.rect());
    background_ = _build_login_background();
    card_ring_ = _build_login_card();
    footer_ = _build_login_footer();
    on_resize(this, card_ring_, [this] { _place_login(); });
    card_ring_->show();
    footer_->show();
    _place_login();
}

LoginScreen::~LoginScreen() = default;

QColor LoginScreen::page_colour() const {
    return background_ ? QApplication::palette().color(QPalette::Window) : QColor(LOGIN_PAGE_BG);
}

// The tiled watermark of the logo, beneath everything else; none without a logo.
QLabel* LoginScreen::_build_login_background() {
    login_bg_image.reset();
    if (!portal_.pro_logo_base)
        return nullptr;
    const MainWindow* master = portal_.master;
    const QScreen* screen =
        master && master->screen() ? master->screen() : QGuiApplication::primaryScreen();
    const QImage canvas =
        build_watermark(*portal_.pro_logo_base, screen ? screen->size() : QSize());
    if (canvas.isNull())
        return nullptr;
    login_bg_image = QPixmap::fromImage(canvas);
    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("login_bg_label"));
    background->setPixmap(*login_bg_image);
    background->setAlignment(Qt::AlignCenter);  // a smaller frame cuts equal parts
    background->setGeometry(rect());
    background->show();
    background->lower();
    return background;
}

// The card: 4 px ring, 3 px solid border, white inside with 20 px of margin; the title, the
// name field, the guidance and "Start Exam" in a column.
QFrame* LoginScreen::_build_login_card() {
    auto* ring = new QFrame(this);
    ring->setObjectName(QStringLiteral("login_card"));
    ring->setStyleSheet(QStringLiteral("QFrame#login_card { background: #0b1020; }"));
    auto* ring_layout = new QVBoxLayout(ring);
    ring_layout->setContentsMargins(4, 4, 4, 4);
    auto* card = new QFrame(ring);
    card->setObjectName(QStringLiteral("login_card_body"));
    card->setStyleSheet(QStringLiteral(
        "QFrame#login_card_body { background: #ffffff; border: 3px solid #000000; }"));
    ring_layout->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20 + 3, 20 + 3, 20 + 3, 20 + 3);
    column->setSpacing(0);

    _build_login_heading(card, column);
    _build_name_entry(card, column);
    _build_pin_entry(card, column);
    _build_login_guidance(card, column);
    _build_start_button(card, column);
    return ring;
}

// The title, "Student Login" and the name field's label.
void LoginScreen::_build_login_heading(QFrame* card, QVBoxLayout* column) {
    _build_login_title(card, column);
    column->addWidget(card_label(card, QStringLiteral("Student Login"), BASE_FONT_LARGE(),
                                 QStringLiteral("#0b1020")),
                      0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(
        card_label(card, QStringLiteral("Enter Your Full Name (for Practice Purpose):"),
                   BASE_FONT_BOLD(), QStringLiteral("#000000")),
        0, Qt::AlignHCenter);
    column->addSpacing(5);
}

// Title: the reduced logo, else the controller's logo as it is, else the text title.
void LoginScreen::_build_login_title(QFrame* card, QVBoxLayout* column) {
    login_logo_label = new QLabel(card);
    login_logo_label->setObjectName(QStringLiteral("login_logo_label"));
    login_logo_label->setStyleSheet(QStringLiteral("background: #ffffff;"));
    login_logo_label->setAlignment(Qt::AlignCenter);
    _login_logo_ref.reset();
    const std::optional<QImage>& base = portal_.pro_logo_base;
    int title_gap = 10;
    if (base) {
        const QSize size = fit_within(base->size(), QSize(150, 150));
        const QImage small = size == base->size() ? *base : RESAMPLE_FILTER(*base, size);
        if (!small.isNull())
            _login_logo_ref = QPixmap::fromImage(small);
    }
    if (_login_logo_ref) {
        login_logo_label->setPixmap(*_login_logo_ref);
        title_gap = 6;
    } else if (portal_.pro_logo_img && !base) {
        login_logo_label->setPixmap(*portal_.pro_logo_img);
        title_gap = 6;
    } else {
        login_logo_label->setText(QStringLiteral("QUELVO PRO"));
        login_logo_label->setFont(QFont(QStringLiteral("Montserrat"), 28, QFont::Bold));
        login_logo_label->setStyleSheet(QStringLiteral("color: #0b1020; background: #ffffff;"));
    }
    column->addWidget(login_logo_label, 0, Qt::AlignHCenter);
    column->addSpacing(title_gap);
}

// The name field inside a 1 px focus ring.
void LoginScreen::_build_name_entry(QFrame* card, QVBoxLayout* column) {
    auto* entry_ring = new QFrame(card);
    entry_ring->setObjectName(QStringLiteral("name_entry_ring"));
    const auto ring_colour = [entry_ring](bool focused) {
        entry_ring->setStyleSheet(
            QStringLiteral("QFrame#name_entry_ring { background: %1; }")
                .arg(focused ? QStringLiteral("#0b1020") : QStringLiteral("#a5d6a7")));
    };
    ring_colour(false);
    auto* entry_ring_layout = new QVBoxLayout(entry_ring);
    entry_ring_layout->setContentsMargins(1, 1, 1, 1);
    name_entry = new QLineEdit(entry_ring);
    name_entry->setObjectName(QStringLiteral("name_entry"));
    name_entry->setAccessibleName(QStringLiteral("Enter Your Full Name (for Practice Purpose):"));
    name_entry->setFont(BASE_FONT());
    name_entry->setStyleSheet(QStringLiteral(
        "QLineEdit#name_entry { background: #ffffff; color: #1b5e20; border: 2px solid #000000;"
        " padding-top: 3px; padding-bottom: 3px; selection-background-color: #1b5e20; }"));
    name_entry->setFixedWidth(char_width(BASE_FONT(), 40) + 8);
    entry_ring_layout->addWidget(name_entry);
    // Return in the field submits the name, as "Start Exam" does.
    connect(name_entry, &QLineEdit::returnPressed, &portal_, &QUELVO_PRO::start_exam);
    new EventHook(name_entry, entry_ring, QEvent::FocusIn, [ring_colour] { ring_colour(true); });
    new EventHook(name_entry, entry_ring, QEvent::FocusOut, [ring_colour] { ring_colour(false); });
    column->addWidget(entry_ring, 0, Qt::AlignHCenter);
    column->addSpacing(10);
}

// The three coloured lines of guidance under the name field.
void LoginScreen::_build_login_guidance(QFrame* card, QVBoxLayout* column) {
    const struct {
        const char* text;
        const char* colour;
    } guidance[] = {
        {"You will be required to repeat the same process each time you practice with this app.",
         "#0000FF"},
        {"During your REAL EXAM, enter the exam number issued by the FCT Civil Service "
         "Commission.\nIf a different name appears, call for help immediately.",
         "#FF0000"},
        {"Your REAL EXAM NUMBER should look like:\nFCT-CSC/AA/C.0000/00/00/000000/AA", "#008000"},
    };
    for (std::size_t i = 0; i < std::size(guidance); ++i) {
        auto* line = card_label(card, QString::fromUtf8(guidance[i].text), BASE_FONT(),
                                QString::fromLatin1(guidance[i].colour));
        line->setObjectName(QStringLiteral("login_guidance_%1").arg(i + 1));
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        wrap_label_at(line, 500);
        column->addSpacing(5);
        column->addWidget(line, 0, Qt::AlignHCenter);
        column->addSpacing(i + 1 < std::size(guidance) ? 5 : 10);
    }
}

void LoginScreen::_build_start_button(QFrame* card, QVBoxLayout* column) {
    start_button_ = new QPushButton(QStringLiteral("Start Exam"), card);
    start_button_->setObjectName(QStringLiteral("start_exam_button"));
    start_button_->setFont(BASE_FONT_BOLD());
    start_button_->setStyleSheet(QStringLiteral(
        "QPushButton { color: #ffffff; background: #0b1020; border: none; padding: 6px 14px; }"
        " QPushButton:pressed { color: #ffffff; background: #1b5e20; }"));
    connect(start_button_, &QPushButton::clicked, &portal_, &QUELVO_PRO::start_exam);
    column->addSpacing(5);
    column->addWidget(start_button_, 0, Qt::AlignHCenter);
}

// The maker's notice at the bottom, on the page itself.
QLabel* LoginScreen::_build_login_footer() {
    auto* footer = new QLabel(QString::fromUtf8(settings::FOOTER_NOTICE), this);
    footer->setObjectName(QStringLiteral("login_footer"));
    QFont footer_font(QStringLiteral("Segoe UI"), 10, QFont::Bold);
    footer_font.setItalic(true);
    footer->setFont(footer_font);
    footer->setStyleSheet(QStringLiteral("color: #4e342e;"));
    fill_background(footer, page_colour());
    return footer;
}

// Placement: the background covers the page, the card's centre sits at (50 %, 45 %), the
// footer's bottom centre at (50 %, 97 %).
void LoginScreen::_place_login() {
    if (background_)
        background_->setGeometry(rect());
    if (card_ring_) {
        const QSize size = card_ring_->sizeHint();
        card_ring_->setGeometry(width() / 2 - size.width() / 2,
                                int(height() * 0.45) - size.height() / 2, size.width(),
                                size.height());
    }
    if (footer_) {
        const QSize size = footer_->sizeHint();
        footer_->setGeometry(width() / 2 - size.width() / 2, int(height() * 0.97) - size.height(),
                             size.width(), size.height());
    }
}

void LoginScreen::start_exam() {
    const QString name = name_entry ? name_entry->text().trimmed() : QString();
    if (name.isEmpty()) {
        portal_.boxes().warning(QStringLiteral("Input Required"),
                                QStringLiteral("Please enter your full name to continue."));
        // Back to the field, so that what is typed next is the name.
        if (name_entry)
            name_entry->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (_pin_login(name))
        return;
    portal_._login_as(name);
}

}  // namespace quelvo
