#pragma once

// The login page: a card with the logo, the name field and the guidance for the real
// examination, over a faint tiled watermark of the logo (login_page.cpp); in the centre edition
// the PIN step under the name (login_pin.cpp). QUELVO_PRO::show_login_page builds it into the
// controller's frame; a name accepted goes on to the controller's _login_as.

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quelvo {

class QUELVO_PRO;
struct PinStatus;

class LoginScreen : public QWidget {
    Q_OBJECT
  public:
    explicit LoginScreen(QUELVO_PRO& portal);
    ~LoginScreen() override;

    // The page's colour behind the card: the toolkit's window colour over the watermark,
    // else a plain light green.
    QColor page_colour() const;
    // "Start Exam" and Return: an empty name is refused with a warning; otherwise the student
    // is logged in, in the centre edition after the PIN step.
    void start_exam();

    QPointer<QLineEdit> name_entry;
    QPointer<QLabel> login_logo_label;
    std::optional<QPixmap> _login_logo_ref;  // the reduced logo of the card
    std::optional<QPixmap> login_bg_image;   // the tiled watermark

  private:
    // The steps of the page (login_page.cpp).
    QLabel* _build_login_background();  // nullptr without a logo
    QFrame* _build_login_card();
    void _build_login_heading(QFrame* card, QVBoxLayout* column);
    void _build_login_title(QFrame* card, QVBoxLayout* column);
    void _build_name_entry(QFrame* card, QVBoxLayout* column);
    void _build_login_guidance(QFrame* card, QVBoxLayout* column);
    void _build_start_button(QFrame* card, QVBoxLayout* column);
    QLabel* _build_login_footer();
    // The card and the footer in their places, again at every size change and whenever the
    // card changed.
    void _place_login();

    // The PIN step (login_pin.cpp).
    enum class PinAsk { nothing, first, known };
    void _build_pin_entry(QFrame* card, QVBoxLayout* column);
    void _build_pin_fields(QWidget* box);
    void _restart_pin_on_new_name();
    bool _pin_login(const QString& name);  // false: the login goes on by the name alone
    void _pin_status_answered(const QString& name, const PinStatus& status);
    void _pin_ask(const QString& name, PinAsk ask);
    void _pin_submit();
    void _pin_set_first(const QString& name, const QString& pin);
    void _pin_check(const QString& name, const QString& pin);
    void _pin_again_from_start();
    void _pin_busy(bool busy);
    void _login_note(const QString& text);
    bool _centre_remembers_roster() const;
    void _centre_remember_roster(bool has_roster);

    QUELVO_PRO& portal_;
    QPointer<QLabel> background_;
    QPointer<QFrame> card_ring_;
    QPointer<QLabel> footer_;
    QPointer<QPushButton> start_button_;
    struct PinStep;
    std::shared_ptr<PinStep> pin_;  // defined in login_pin.cpp
};

}  // namespace quelvo
