#pragma once

#include "widgets/message_boxes.h"
#include "widgets/soft_pulse.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace quelvo {

// The splash screen's own look (the portal has constants of the same names with other values).
namespace splash {
inline QFont BASE_FONT() {
    return QFont(QStringLiteral("Segoe UI"), 16);
}
inline QFont BASE_FONT_BOLD() {
    return QFont(QStringLiteral("Montserrat"), 18, QFont::Bold);
}
inline const QString THEME_BG = QStringLiteral("#0b1020");
inline const QString CARD_BG = QStringLiteral("#ffffff");
inline const QString ACCENT = QStringLiteral("#1e88e5");
inline const QString TEXT_SOFT = QStringLiteral("#cfd8dc");
inline const QString GOLD = QStringLiteral("#FFD700");
inline constexpr int BORDER_THICKNESS = 6;
}  // namespace splash

// How the start-up wants the splash window when it first appears. All of it is applied before
// the window is first shown, so that one native window is made, mapped once and never re-made.
struct SplashWindowSetup {
    bool stay_on_top = false;                    // released in place by the start-up later
    Qt::WindowModality modality = Qt::NonModal;  // Qt::ApplicationModal: input to it only
    std::optional<QIcon> icon;                   // none: the icon of find_app_icon, if any
};

// The full-screen agreement splash screen. When the student has ticked the agreement and
// pressed "Proceed", it closes itself and then runs `on_agree_callback` on the event loop.
// Closing it any other way emits `dismissed()` and never runs the callback.
class SplashScreen : public QWidget {
    Q_OBJECT
  public:
    // `boxes`: where its warning goes, the same seam as the portal's; null: modal boxes on the
    // splash window.
    SplashScreen(QWidget* main_window, std::function<void()> on_agree_callback,
                 std::shared_ptr<MessageBoxes> boxes = {}, SplashWindowSetup setup = {});

    // Starts a colour pulse on `label` (first tick at once, then every `delay` ms).
    void _soft_pulse_text(QLabel* label, Rgb base_rgb, Rgb pulse_rgb, int steps, int delay);

    // The command of the "Proceed" button.
    void proceed();

    // The state of the agreement check box.
    bool agree_var() const { return agree_box_ && agree_box_->isChecked(); }

  signals:
    // The window was closed without "Proceed" (the window manager's close button, Alt+F4).
    void dismissed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void _build_ui();
    QWidget* _build_card();
    QWidget* _build_column();

    std::function<void()> on_agree_callback;
    std::shared_ptr<MessageBoxes> boxes_;
    QPointer<QCheckBox> agree_box_;
    bool proceeding_ = false;
};

}  // namespace quelvo
