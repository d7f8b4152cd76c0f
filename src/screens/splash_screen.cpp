/*
 * Shows the full-screen agreement and lets the program go on only after it has been accepted. The
 * constructor applies the window settings, builds header, scrolling card and footer, and shows the
 * window last. "Proceed" checks the tick box, marks the run as accepted and closes the window; the
 * close event reads that mark to tell acceptance from dismissal. The caller's callback hangs on
 * the window's destruction, so it depends on the window deleting itself when closed. Helper
 * classes keep the long texts cheap to measure and narrow enough for the view.
 */
#include "screens/splash_screen.h"

#include "installation_settings.h"
#include "paths/path_utils.h"
#include "widgets/flat_button.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/widget_colours.h"
#include "widgets/window_state.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <map>

namespace quelvo {

namespace {

// The widest a body text may get. wrap_at sets it and FitBodiesToView never goes above it, so both
// must use the same value.
constexpr int BODY_WRAP_PX = 900;

// A label that measures its height for a width once per width (and per everything else the
// measurement takes in). QLabel shapes its whole text again for every such query, and each
// layout pass asks several times: for the contact lines that meant decoding the colour emoji's
// PNG glyphs about 80 times before the first paint. (QLabel keeps its size hints itself.)
class SteadyLabel : public QLabel {
  public:
    using QLabel::QLabel;

    // The stored heights are valid for one text and one font: a change of either empties the map.
    // Everything else that affects the measurement is part of the key, so asking twice for the
    // same width under the same settings shapes the text once.
    int heightForWidth(int width) const override {
        if (text() != measured_text_ || font() != measured_font_) {
            heights_.clear();
            measured_text_ = text();
            measured_font_ = font();
        }
        const QMargins m = contentsMargins();
        // FitBodiesToView changes the minimum and maximum width when the view is resized, so both
        // belong here. Heights measured under the earlier limits stay stored and serve again if
        // the view returns to that size. A further setting that affects the height would have to
        // be added to the key, and the array size raised with it.
        const Key key{width,
                      minimumWidth(),
                      maximumWidth(),
                      m.left(),
                      m.top(),
                      m.right(),
                      m.bottom(),
                      margin(),
                      indent(),
                      static_cast<int>(alignment()),
                      wordWrap() ? 1 : 0};
        auto found = heights_.find(key);
        if (found == heights_.end())
            found = heights_.emplace(key, QLabel::heightForWidth(width)).first;
        return found->second;
    }

  private:
    using Key = std::array<int, 11>;
    // Mutable because the layout asks through a const method, which has to fill the cache.
    mutable std::map<Key, int> heights_;
    mutable QString measured_text_;
    mutable QFont measured_font_;
};

// The template parameter lets the body texts be SteadyLabel objects with the same set-up as the
// plain labels. Plain text format keeps characters such as "<" in the configured texts from being
// read as markup.
template <typename Label = QLabel>
Label* make_label(QWidget* parent, const QString& text, const QFont& font, const QString& colour) {
    auto* label = new Label(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    set_text_colour(label, colour);
    return label;
}

QFont font_of(const char* family, int size, bool bold = false, bool italic = false) {
    QFont font(QString::fromLatin1(family), size, bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    return font;
}

// A label that wraps at `wrap_px` but keeps the width of its longest line when that is less.
void wrap_at(QLabel* label, int wrap_px) {
    label->setWordWrap(true);
    int longest = 0;
    // The measurement uses the label's present font and text, so both must be set before wrap_at
    // is called.
    const QFontMetrics metrics(label->font());
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // Each line is measured by itself, and two pixels of slack are added. A longest line of 300
    // gives a minimum of 302 and a maximum of 900; one of 1400 gives 900 for both, and the text
    // wraps.
    label->setMinimumWidth(std::min(wrap_px, longest + 2));
    label->setMaximumWidth(wrap_px);
    // The minimum is remembered because FitBodiesToView may lower the real one and needs this
    // value to restore it when the view grows. The property also marks the labels to adjust:
    // headings and the hint don't have it and are skipped.
    label->setProperty("wanted_min_width", label->minimumWidth());
}

// Narrows the wrap of the body texts to the width the scroll area really has when that is
// less than their fixed wrap width (a small or scaled screen), so no line runs off the card.
class FitBodiesToView : public QObject {
  public:
    // The scroll area is the parent and so deletes this object; the caller needs to keep no
    // pointer.
    FitBodiesToView(QScrollArea* area) : QObject(area), area_(area) {
        area->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The column is looked up at each resize, so a resize that comes before the area has a
        // widget is ignored.
        if (event->type() == QEvent::Resize && area_ && watched == area_->viewport() &&
            area_->widget()) {
            // A view 700 wide leaves 692: a body that wanted 900 gets 692 as both minimum and
            // maximum, while one that wanted 302 keeps that minimum. A view 1200 wide leaves 1192,
            // so the wanted minimum and the limit of 900 apply again. The floor of 100 keeps the
            // widths usable in a tiny view.
            const int room = std::max(100, area_->viewport()->width() - 8);
            for (QLabel* label : area_->widget()->findChildren<QLabel*>()) {
                const QVariant wanted = label->property("wanted_min_width");
                if (!wanted.isValid())
                    continue;
                label->setMinimumWidth(std::min(wanted.toInt(), room));
                label->setMaximumWidth(std::min(BODY_WRAP_PX, std::max(room, 100)));
            }
        }
        // The resize is only observed; returning true would keep it from the scroll area's own
        // handling.
        return false;
    }

  private:
    QPointer<QScrollArea> area_;
};

// Blank entries are dropped and spaces trimmed, so "one; ;two" becomes "one | two". With no
// entries the result is empty and the contact line shows its symbol alone.
QString contact_emails() {
    QStringList addresses;
    for (const QString& part : QString::fromUtf8(settings::CONTACT_EMAILS).split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            addresses << part.trimmed();
    return addresses.join(QStringLiteral(" | "));
}

// The lines end up in one label, joined by newlines, so an empty string in the list shows as a
// blank line.
struct Section {
    QString heading;
    QStringList lines;
};

QList<Section> sections() {
    return {
        {QStringLiteral("Welcome to QUELVO PRO!"),
         {QStringLiteral("QUELVO PRO is a premium Computer-Based Test platform designed to help "
                         "civil servants and professionals prepare confidently for promotion and "
                         "qualifying examinations.")}},
        {QStringLiteral("Developed by"),
         {QString::fromUtf8(settings::MENTOR_NAME),
          QString::fromUtf8(settings::DEVELOPER_ROLE_LINE)}},
        {QStringLiteral("Contact Information"),
         {QStringLiteral("🌐 ") + QString::fromUtf8(settings::CONTACT_WEB_ADDRESS),
          QStringLiteral("📧 ") + contact_emails(),
          QStringLiteral("📞 ") + QString::fromUtf8(settings::MENTOR_CONTACT_NUMBER)}},
        {QStringLiteral("Key Practice Modes"),
         {QStringLiteral("• General Subjects"), QStringLiteral("• Professional Subjects"),
          QStringLiteral("• Simulation Exams"), QStringLiteral("• REAL EXAM Mode")}},
        {QStringLiteral("Important Instructions"),
         {QStringLiteral("• Ensure a calm environment before starting."),
          QStringLiteral("• Timer starts immediately when an exam begins."),
          QStringLiteral("• Navigate freely using question numbers."),
          QStringLiteral("• Avoid closing the app during an exam."),
          QStringLiteral("• Submit answers before time expires."), QString(),
          QStringLiteral(
              "By proceeding, you confirm you have read and understood these instructions."),
          QString(),
          QStringLiteral(
              "We wish you success as you practice, perfect, and perform exceptionally.")}},
    };
}

// The splash is an agreement to read and accept before anything else: to a screen reader it
// is a dialog, whose texts it reads out in full when the window opens (a plain window would
// be announced by its title alone).
QAccessibleInterface* splash_as_dialog(const QString& class_name, QObject* object) {
    // Qt offers the factory objects of other classes too. Null leaves those to the remaining
    // factories, so the other widgets keep their usual roles. The widget test makes the cast below
    // valid.
    if (class_name != QLatin1StringView(SplashScreen::staticMetaObject.className()) || !object ||
        !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
}

}  // namespace

// The window must be created with new, since it deletes itself on closing. The order in the body
// matters: title, icon, modality and content are all in place before the final call shows the
// window.
SplashScreen::SplashScreen(QWidget* main_window, std::function<void()> on_agree_callback,
                           std::shared_ptr<MessageBoxes> boxes, SplashWindowSetup setup)
    : QWidget(main_window, setup.stay_on_top ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window),
      on_agree_callback(std::move(on_agree_callback)),
      boxes_(std::move(boxes)) {
    // The static initialiser runs once per process, so a second splash doesn't install the factory
    // again.
    static const bool dialog_role = (QAccessible::installFactory(splash_as_dialog), true);
    (void)dialog_role;
    if (!boxes_)
        boxes_ = std::make_shared<QtMessageBoxes>(this);
    setObjectName(QStringLiteral("splash_screen"));
    // proceed relies on this: its callback waits for the destroyed signal, which a window that was
    // merely hidden would not send.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("QUELVO PRO – Instructions & Introduction"));
    fill_background(this, splash::THEME_BG);
    // The application icon is looked up only when the caller gave none. A caller that passes a
    // null icon stops the lookup as well, and the window icon is then left unset.
    if (!setup.icon) {
        if (const auto icon = paths::find_app_icon())
            setup.icon = shared_icon(*icon);
    }
    if (setup.icon && !setup.icon->isNull())
        setWindowIcon(*setup.icon);
    // Qt applies a changed modality only when a window is next shown, so it has to be set before
    // showFullScreen.
    setWindowModality(setup.modality);
    _build_ui();
    showFullScreen();
}

void SplashScreen::_build_ui() {
    auto* container = new QVBoxLayout(this);
    container->setContentsMargins(30, 25, 30, 25);
    container->setSpacing(0);

    // Header: "QUELVO " and "PRO" side by side, the slogan below; the first and the slogan pulse.
    const QFont title_font = font_of("Montserrat", 28, true);
    // The title is two labels because each has one colour and only the first pulses. The space at
    // the end of the first text is the gap between the words, as the row itself has no spacing.
    auto* title =
        make_label(this, QStringLiteral("QUELVO "), title_font, QStringLiteral("#e3f2fd"));
    title->setObjectName(QStringLiteral("splash_title_label"));
    auto* pro = make_label(this, QStringLiteral("PRO"), title_font, splash::GOLD);
    pro->setObjectName(QStringLiteral("splash_pro_label"));
    auto* title_row = new QHBoxLayout;
    title_row->setSpacing(0);
    title_row->addStretch(1);
    title_row->addWidget(title);
    title_row->addWidget(pro);
    title_row->addStretch(1);
    auto* slogan = make_label(
        this, QStringLiteral("Practice Smart • Perfect Your Skills • Perform Exceptionally"),
        font_of("Segoe UI", 14, false, true), splash::TEXT_SOFT);
    slogan->setObjectName(QStringLiteral("splash_slogan_label"));

    container->addSpacing(10);
    container->addLayout(title_row);
    container->addSpacing(6);
    container->addWidget(slogan, 0, Qt::AlignHCenter);
    container->addSpacing(20);

    // The gold-framed card fills the remaining height.
    auto* card_row = new QHBoxLayout;
    card_row->setContentsMargins(90, 0, 90, 0);
    card_row->addWidget(_build_card());
    container->addSpacing(20);
    container->addLayout(card_row, 1);
    container->addSpacing(20);

    // Footer: the agreement at the left, "Proceed" at the right.
    agree_box_ = new QCheckBox(QStringLiteral("I have read and agree to the instructions"), this);
    agree_box_->setObjectName(QStringLiteral("agree_checkbox"));
    agree_box_->setFont(splash::BASE_FONT());
    {
        QPalette palette = agree_box_->palette();
        palette.setColor(QPalette::WindowText, QColor(splash::TEXT_SOFT));
        palette.setColor(QPalette::Text, QColor(splash::TEXT_SOFT));
        palette.setColor(QPalette::Base, QColor(QStringLiteral("#13203a")));
        palette.setColor(QPalette::Button, QColor(splash::THEME_BG));
        // The style draws the tick box's outline from the window colour, which on the dark
        // splash made the empty box all but invisible. The box paints no background of its
        // own, so the splash's THEME_BG shows behind it, and a light window colour gives the
        // outline its contrast.
        palette.setColor(QPalette::Window, QColor(splash::TEXT_SOFT));
        agree_box_->setPalette(palette);
        // Keeps the light Window colour set above from being painted as a block behind the box.
        agree_box_->setAutoFillBackground(false);
    }
    auto* proceed_button = new FlatButton(QStringLiteral("Proceed"), this);
    proceed_button->setObjectName(QStringLiteral("proceed_button"));
    proceed_button->setFont(splash::BASE_FONT_BOLD());
    proceed_button->setCursor(Qt::PointingHandCursor);
    proceed_button->set_colours(QColor(splash::ACCENT), Qt::white);
    proceed_button->set_pressed_colours(QColor(0x15, 0x65, 0xc0), Qt::white);
    proceed_button->set_flat_look(28, 8);
    connect(proceed_button, &QPushButton::clicked, this, &SplashScreen::proceed);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 0, 20, 0);
    footer->addWidget(agree_box_);
    footer->addStretch(1);
    footer->addWidget(proceed_button);
    container->addSpacing(15);
    container->addLayout(footer);

    // The base colours repeat the labels' own text colours as numbers (#e3f2fd is 227, 242, 253
    // and #cfd8dc is 207, 216, 220), so a change to one has to be made in the other.
    _soft_pulse_text(title, {227, 242, 253}, {180, 205, 255}, 80, 120);
    _soft_pulse_text(slogan, {207, 216, 220}, {150, 180, 220}, 80, 120);
}

// The frame is simply a gold widget with a white one inside it: the layout margin of
// BORDER_THICKNESS leaves a gold ring visible around the card. The returned widget already has
// this window as its parent.
QWidget* SplashScreen::_build_card() {
    auto* border = new QFrame(this);
    border->setObjectName(QStringLiteral("splash_card_border"));
    fill_background(border, splash::GOLD);
    auto* border_layout = new QVBoxLayout(border);
    const int inset = splash::BORDER_THICKNESS;
    border_layout->setContentsMargins(inset, inset, inset, inset);

    auto* card = new QFrame(border);
    card->setObjectName(QStringLiteral("splash_card"));
    fill_background(card, splash::CARD_BG);
    border_layout->addWidget(card);
    auto* card_layout = new QVBoxLayout(card);
    card_layout->setContentsMargins(20, 20, 20, 20);

    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("splash_scroll_area"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // With the bar always there, the view's width doesn't depend on the text's height. A bar that
    // came and went would change the width, and with it the wrap that FitBodiesToView derives from
    // that width.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    fill_background(scroll, splash::CARD_BG);
    fill_background(scroll->viewport(), splash::CARD_BG);
    // The scrollable extent follows the column's size whenever it changes.
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the column, which is why _build_column makes it without a
    // parent.
    scroll->setWidget(_build_column());
    // Watches the view from here on, so the body texts are fitted when the layout gives the view
    // its size and again at each later resize.
    new FitBodiesToView(scroll);
    card_layout->addWidget(scroll);
    return border;
}

// Each section gives a heading and one body label. The headings stay plain labels, since only the
// long bodies wrap and need repeated height measurements.
QWidget* SplashScreen::_build_column() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("splash_column"));
    fill_background(column, splash::CARD_BG);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* hint = make_label(column, QStringLiteral("Scroll to read all instructions ↓"),
                            font_of("Segoe UI", 11, false, true), QStringLiteral("#607d8b"));
    layout->addWidget(hint, 0, Qt::AlignLeft);
    layout->addSpacing(10);

    const QFont heading_font = font_of("Montserrat", 14, true);
    const QFont body_font = font_of("Segoe UI", 13);
    for (const Section& section : sections()) {
        auto* heading = make_label(column, section.heading, heading_font, splash::THEME_BG);
        auto* body = make_label<SteadyLabel>(column, section.lines.join(QLatin1Char('\n')),
                                             body_font, QStringLiteral("#263238"));
        body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Comes after make_label because it measures the text in the font set there.
        wrap_at(body, BODY_WRAP_PX);
        layout->addSpacing(10);
        layout->addWidget(heading, 0, Qt::AlignLeft);
        layout->addSpacing(2);
        // Left alignment lets the label keep a width between its own limits instead of being
        // stretched across the column.
        layout->addWidget(body, 0, Qt::AlignLeft);
    }
    // Takes up the spare height on a tall screen, so the sections stay together at the top.
    layout->addStretch(1);
    return column;
}

// A null label is ignored. The pulse isn't stored in a field; closeEvent looks for it among this
// window's descendants.
void SplashScreen::_soft_pulse_text(QLabel* label, Rgb base_rgb, Rgb pulse_rgb, int steps,
                                    int delay) {
    if (label)
        new SoftPulse(label, base_rgb, pulse_rgb, steps, delay);
}

void SplashScreen::proceed() {
    // Without the tick nothing is changed, so the student can tick the box and press the button
    // again.
    if (!agree_var()) {
        boxes_->warning(QStringLiteral("Agreement required"),
                        QStringLiteral("Please agree to the instructions before proceeding."));
        return;
    }
    // A further press while the window is still on its way out must not register the callback
    // again or close a second time.
    if (proceeding_)
        return;
    // Has to be set before close(), because closeEvent reads it to decide whether to announce a
    // dismissal.
    proceeding_ = true;
    auto callback = std::move(on_agree_callback);
    // A moved-from function is left in an unspecified state, so the member is emptied explicitly.
    on_agree_callback = nullptr;
    // An empty callback is allowed: the window then just closes. The connection uses the
    // application as its context because this window is being destroyed when the signal comes. The
    // zero timer puts the call off to a later pass of the event loop, when the destructor has
    // finished.
    if (callback) {
        // The callback runs once the window is really gone, not merely hidden.
        connect(this, &QObject::destroyed, qApp,
                [callback] { QTimer::singleShot(0, qApp, callback); });
    }
    // Leads through closeEvent to the window's deletion, and that in turn starts the callback
    // registered above.
    close();
}

// Reached from both proceed and the window manager's close. The window lives on until its deletion
// is carried out, so the pulses are stopped here and don't go on recolouring labels of a closed
// window.
void SplashScreen::closeEvent(QCloseEvent* event) {
    for (SoftPulse* pulse : findChildren<SoftPulse*>())
        pulse->stop();
    event->accept();
    // The object still exists while this signal is sent, but it is deleted soon after, so a
    // receiver must not keep a pointer to it.
    if (!proceeding_)
        emit dismissed();
}

}  // namespace quelvo
