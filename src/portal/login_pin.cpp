// The centre edition's PIN step of the login page: after the name, a student on the centre's
// roster types a personal PIN (chosen at the first login, typed twice), which the centre server
// checks. Every question to the server goes through a PinDesk, off the event thread; the page
// stays usable while it is asked. Without a centre server the login is the name alone.

#include "centre/centre_sync.h"
#include "portal/login_screen.h"
#include "portal/student_portal.h"
#include "trainer/pin_desk.h"
#include "trainer/pin_digest.h"
#include "widgets/label_metrics.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>
#include <QTime>
#include <QVBoxLayout>

namespace quelvo {

namespace {

// Beside the progress database: present while the centre was last seen with a roster, so that
// a login without the server is refused rather than let through by name.
const QString ROSTER_MARK = QStringLiteral("centre_roster");

const QString CANNOT_CHECK =
    QStringLiteral("Centre server: cannot check your PIN now — please ask your trainer.");

constexpr int PIN_MAX_DIGITS = 8;

}  // namespace

struct LoginScreen::PinStep {
    std::unique_ptr<PinDesk> desk;  // its answers come only while it exists
    PinAsk ask = PinAsk::nothing;
    QString name;  // the name the PIN fields are for
    bool busy = false;
    QPointer<QWidget> box;
    QPointer<QLabel> pin_label;
    QPointer<QLineEdit> pin;
    QPointer<QLabel> again_label;
    QPointer<QLineEdit> again;
    QPointer<QLabel> message;
};

namespace {

QLineEdit* pin_field(QWidget* parent, const QString& object_name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(object_name);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(PIN_MAX_DIGITS);
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(PIN_MAX_DIGITS)), field));
    field->setFont(BASE_FONT());
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: #ffffff; color: #1b5e20; border: 2px solid #000000;"
                       " padding-top: 3px; padding-bottom: 3px; }"));
    field->setFixedWidth(char_width(BASE_FONT(), 12) + 8);
    return field;
}

QLabel* pin_text(QWidget* parent, const QString& object_name, const QFont& font,
                 const QString& colour) {
    auto* label = new QLabel(parent);
    label->setObjectName(object_name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: #ffffff;").arg(colour));
    return label;
}

QString tries_text(int left) {
    return left == 1 ? QStringLiteral("Wrong PIN. 1 try left.")
                     : QStringLiteral("Wrong PIN. %1 tries left.").arg(left);
}

QString locked_text(int seconds) {
    const QString until = QTime::currentTime().addSecs(seconds).toString(QStringLiteral("HH:mm"));
    return QStringLiteral(
               "Too many wrong PINs: this name is locked until %1. Please try again then.")
        .arg(until);
}

}  // namespace

// The PIN fields under the name, hidden until the server asks for them, and the line that
// answers a login.
void LoginScreen::_build_pin_entry(QFrame* card, QVBoxLayout* column) {
    pin_ = std::make_shared<PinStep>();
    auto* box = new QWidget(card);
    pin_->box = box;
    box->setObjectName(QStringLiteral("pin_box"));
    box->setStyleSheet(QStringLiteral("background: #ffffff;"));
    _build_pin_fields(box);
    box->hide();
    column->addWidget(box, 0, Qt::AlignHCenter);

    QLabel* message = pin_text(card, QStringLiteral("login_message"), BASE_FONT_BOLD(),
                               QStringLiteral("#b71c1c"));
    pin_->message = message;
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    message->setFixedWidth(500);
    message->hide();
    column->addWidget(message, 0, Qt::AlignHCenter);

    connect(pin_->pin, &QLineEdit::returnPressed, &portal_, &QUELVO_PRO::start_exam);
    connect(pin_->again, &QLineEdit::returnPressed, &portal_, &QUELVO_PRO::start_exam);
    connect(name_entry, &QLineEdit::textEdited, this, [this] { _restart_pin_on_new_name(); });
}

// "Enter Your PIN:" (or "Choose ...") and its field; "Type the same PIN again:" and its field.
void LoginScreen::_build_pin_fields(QWidget* box) {
    PinStep& step = *pin_;
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 10);
    rows->setSpacing(5);
    step.pin_label =
        pin_text(box, QStringLiteral("pin_label"), BASE_FONT_BOLD(), QStringLiteral("#000000"));
    step.pin = pin_field(box, QStringLiteral("pin_entry"));
    step.pin_label->setBuddy(step.pin);
    step.again_label = pin_text(box, QStringLiteral("pin_again_label"), BASE_FONT_BOLD(),
                                QStringLiteral("#000000"));
    step.again_label->setText(QStringLiteral("Type the same PIN again:"));
    step.again = pin_field(box, QStringLiteral("pin_again_entry"));
    step.again->setAccessibleName(step.again_label->text());
    step.again_label->setBuddy(step.again);
    for (QWidget* w : {static_cast<QWidget*>(step.pin_label), static_cast<QWidget*>(step.pin),
                       static_cast<QWidget*>(step.again_label), static_cast<QWidget*>(step.again)})
        rows->addWidget(w, 0, Qt::AlignHCenter);
}

// Another name starts the login afresh.
void LoginScreen::_restart_pin_on_new_name() {
    PinStep& step = *pin_;
    if (step.busy || step.ask == PinAsk::nothing)
        return;
    step.ask = PinAsk::nothing;
    if (step.box)
        step.box->hide();
    _login_note({});
}

void LoginScreen::_login_note(const QString& text) {
    if (QLabel* message = pin_ ? pin_->message.data() : nullptr) {
        message->setText(text);
        message->setVisible(!text.isEmpty());
    }
    _place_login();
}

bool LoginScreen::_centre_remembers_roster() const {
    return QFile::exists(QDir(portal_.stats_dir()).filePath(ROSTER_MARK));
}

void LoginScreen::_centre_remember_roster(bool has_roster) {
    const QString folder = portal_.stats_dir();
    const QString path = QDir(folder).filePath(ROSTER_MARK);
    if (!has_roster) {
        QFile::remove(path);
        return;
    }
    if (QFile::exists(path))
        return;
    QDir().mkpath(folder);
    QSaveFile mark(path);
    if (mark.open(QIODevice::WriteOnly)) {
        mark.write("The centre's students log in with a PIN.\n");
        mark.commit();
    }
}

void LoginScreen::_pin_busy(bool busy) {
    PinStep& step = *pin_;
    step.busy = busy;
    for (QWidget* w : {static_cast<QWidget*>(name_entry), static_cast<QWidget*>(step.pin),
                       static_cast<QWidget*>(step.again), static_cast<QWidget*>(start_button_)})
        if (w)
            w->setEnabled(!busy);
    if (busy)
        _login_note(QStringLiteral("Checking with the centre server…"));
    else if (step.ask == PinAsk::nothing && name_entry)
        name_entry->setFocus(Qt::OtherFocusReason);  // disabled, it lost the focus
}

// Shows the PIN fields that `ask` needs for `name`, empty, with the focus in the first.
void LoginScreen::_pin_ask(const QString& name, PinAsk ask) {
    PinStep& step = *pin_;
    step.ask = ask;
    step.name = name;
    if (!step.box)
        return;
    const bool first = step.ask == PinAsk::first;
    step.pin_label->setText(first ? QStringLiteral("Choose a PIN of 4 to 8 digits:")
                                  : QStringLiteral("Enter Your PIN:"));
    step.pin->setAccessibleName(step.pin_label->text());
    step.pin->clear();
    step.again->clear();
    step.again_label->setVisible(first);
    step.again->setVisible(first);
    step.box->show();
    step.pin->setFocus(Qt::OtherFocusReason);
}

// The login's centre part. False when the login goes on by the name alone; otherwise the PIN
// step has it, and a later answer of the server completes it.
bool LoginScreen::_pin_login(const QString& name) {
    portal_._progress_worker();  // reads the centre settings
    CentreSync* sync = portal_._centre_sync();
    if (!sync || !pin_)
        return false;
    PinStep& step = *pin_;
    if (step.busy)
        return true;
    if (!step.desk)
        step.desk = std::make_unique<PinDesk>(sync->settings());
    if (step.ask != PinAsk::nothing && step.name == name) {
        _pin_submit();
        return true;
    }
    _pin_busy(true);
    step.desk->status(name, [this, name](std::optional<PinStatus> status, QString) {
        _pin_busy(false);
        if (!name_entry || name_entry->text().trimmed() != name)
            return;
        if (!status) {
            if (_centre_remembers_roster())
                _login_note(CANNOT_CHECK);
            else
                portal_._login_as(name);
            return;
        }
        _pin_status_answered(name, *status);
    });
    return true;
}

// What the server knows of `name`: the login goes on, is refused, or asks for the PIN.
void LoginScreen::_pin_status_answered(const QString& name, const PinStatus& status) {
    _centre_remember_roster(status.state != PinState::no_roster);
    switch (status.state) {
        case PinState::no_roster:
            portal_._login_as(name);
            return;
        case PinState::unknown:
            _login_note(
                QStringLiteral("This name is not on the centre's list of students. "
                               "Please ask your trainer."));
            return;
        case PinState::locked:
            _login_note(locked_text(status.locked_seconds));
            return;
        case PinState::new_pin:
            _pin_ask(name, PinAsk::first);
            _login_note(
                QStringLiteral("Welcome. Choose your own PIN: you will type it at "
                               "every login."));
            return;
        case PinState::set:
            _pin_ask(name, PinAsk::known);
            _login_note({});
            return;
    }
}

// The PIN fields emptied, the focus in the first, for the PIN to be typed again.
void LoginScreen::_pin_again_from_start() {
    PinStep& step = *pin_;
    if (step.pin)
        step.pin->clear();
    if (step.again)
        step.again->clear();
    if (step.pin)
        step.pin->setFocus(Qt::OtherFocusReason);
}

// The typed PIN goes to the server: set for the first time, or checked.
void LoginScreen::_pin_submit() {
    PinStep& step = *pin_;
    const QString name = step.name;
    const QString pin = step.pin ? step.pin->text() : QString();
    if (!valid_pin(pin)) {
        _login_note(QStringLiteral("A PIN is 4 to 8 digits."));
        _pin_again_from_start();
        return;
    }
    if (step.ask != PinAsk::first) {
        _pin_check(name, pin);
        return;
    }
    if (step.again && step.again->text().isEmpty()) {
        step.again->setFocus(Qt::OtherFocusReason);  // Return after the first: the second
        return;
    }
    if (!step.again || step.again->text() != pin) {
        _login_note(QStringLiteral("The two PINs are not the same. Please type them again."));
        _pin_again_from_start();
        return;
    }
    _pin_set_first(name, pin);
}

void LoginScreen::_pin_set_first(const QString& name, const QString& pin) {
    _pin_busy(true);
    pin_->desk->set_first(name, pin, [this, name](bool set, QString) {
        _pin_busy(false);
        if (!name_entry)
            return;
        if (set) {
            portal_._login_as(name);
            return;
        }
        _login_note(
            QStringLiteral("Your PIN could not be set. Please try again, or ask your trainer."));
        _pin_again_from_start();
    });
}

void LoginScreen::_pin_check(const QString& name, const QString& pin) {
    _pin_busy(true);
    pin_->desk->check(name, pin, [this, name](std::optional<PinCheck> check, QString) {
        _pin_busy(false);
        if (!name_entry)
            return;
        if (!check) {
            _login_note(CANNOT_CHECK);
            return;
        }
        switch (check->verdict) {
            case PinVerdict::ok:
                portal_._login_as(name);
                return;
            case PinVerdict::wrong:
                _login_note(tries_text(check->tries_left));
                _pin_again_from_start();
                return;
            case PinVerdict::locked:
                _login_note(locked_text(check->locked_seconds));
                _pin_again_from_start();
                return;
        }
    });
}

}  // namespace quelvo
