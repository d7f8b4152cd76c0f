/*
 * Runs the trainer's window: a sign-in form comes first, and the tabs with the two views are built
 * only once a connection is open. The constructor fills the form from the saved settings, and
 * sign_in() turns its fields into a connection string, opens the server and hands the database to
 * the views. The window owns the connection in server_, and the views also receive the save
 * callback held in save_. run_trainer_window() passes save_table_with_dialog() as that callback,
 * so the window itself never chooses where an exported table goes.
 */
#include "trainer_window.h"

#include "centre/centre_settings.h"
#include "paths/path_utils.h"
#include "portal/theme.h"
#include "reports/report_files.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quelvo {
namespace {

// Puts a value in single quotes for a libpq connection string, with each backslash and quote
// inside it escaped by a backslash. An empty value becomes '', which still counts as a value.
QString quoted_value(const QString& value) {
    QString v = value;
    // Backslashes must be doubled first: the other way round, the backslash put before a quote
    // would itself be doubled and the quote would end the value early. In this order a'b\c becomes
    // 'a\'b\\c'.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The object name is what findChild() looks a field up by, so it is part of the window's interface
// and not just a label.
QLineEdit* field(const QString& text, const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFont(BASE_FONT());
    return edit;
}

}  // namespace

QString trainer_conninfo(const QString& host, int port, const QString& database,
                         const QString& user, const QString& password, const QString& sslmode) {
    // The port is the one value without quotes, since QString::number gives nothing but digits and
    // a possible minus sign.
    QStringList parts{QStringLiteral("host=") + quoted_value(host),
                      QStringLiteral("port=") + QString::number(port),
                      QStringLiteral("dbname=") + quoted_value(database),
                      QStringLiteral("user=") + quoted_value(user),
                      QStringLiteral("sslmode=") + quoted_value(sslmode)};
    // With nothing typed the keyword is left out altogether, which leaves libpq to look for a
    // password itself.
    if (!password.isEmpty())
        parts << QStringLiteral("password=") + quoted_value(password);
    return parts.join(QLatin1Char(' '));
}

TrainerWindow::TrainerWindow(SaveTable save, QWidget* parent)
    : QMainWindow(parent), save_(std::move(save)) {
    setWindowTitle(QStringLiteral("QUELVO PRO — Trainer"));
    setObjectName(QStringLiteral("trainer_window"));
    pages_ = new QStackedWidget(this);
    setCentralWidget(pages_);

    // The server of this installation's [centre] section, with a trainer's role.
    CentreSettings settings;
    // When no settings are found the default-constructed CentreSettings stays in place, so the
    // form still opens with usable fields. The last argument ignores whatever text is passed to
    // it.
    if (auto found =
            load_centre_settings(centre_settings_path(), QProcessEnvironment::systemEnvironment(),
                                 [](const QString&) {}))
        settings = *found;
    auto* sign_in_page = new QWidget(pages_);
    sign_in_page->setFont(BASE_FONT());
    auto* form = new QFormLayout;
    host_ = field(settings.host.isEmpty() ? QStringLiteral("localhost") : settings.host,
                  "sign_in_host", sign_in_page);
    port_ = new QSpinBox(sign_in_page);
    port_->setObjectName(QStringLiteral("sign_in_port"));
    // The range has to be set before the value: a new QSpinBox accepts 0 to 99, so a port such as
    // 5432 would be cut down to 99.
    port_->setRange(1, 65535);
    port_->setValue(settings.port);
    port_->setFont(BASE_FONT());
    database_ = field(settings.database, "sign_in_database", sign_in_page);
    user_ = field(QStringLiteral("quelvo_trainer"), "sign_in_user", sign_in_page);
    password_ = field(QString(), "sign_in_password", sign_in_page);
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("empty: from the password file"));
    sslmode_ = new QComboBox(sign_in_page);
    sslmode_->setObjectName(QStringLiteral("sign_in_sslmode"));
    sslmode_->addItems({QStringLiteral("prefer"), QStringLiteral("require"),
                        QStringLiteral("verify-ca"), QStringLiteral("verify-full"),
                        QStringLiteral("disable")});
    // The list is not editable, so a mode from the settings that is not among the five entries
    // changes nothing and the first one, "prefer", stays selected.
    sslmode_->setCurrentText(settings.sslmode);
    sslmode_->setFont(BASE_FONT());
    form->addRow(QStringLiteral("Server"), host_);
    form->addRow(QStringLiteral("Port"), port_);
    form->addRow(QStringLiteral("Database"), database_);
    form->addRow(QStringLiteral("Trainer's role"), user_);
    form->addRow(QStringLiteral("Password"), password_);
    form->addRow(QStringLiteral("SSL mode"), sslmode_);
    auto* title = new QLabel(QStringLiteral("Centre server"), sign_in_page);
    title->setFont(BASE_FONT_LARGE());
    auto* go = new QPushButton(QStringLiteral("Sign in"), sign_in_page);
    go->setObjectName(QStringLiteral("sign_in_button"));
    go->setFont(BASE_FONT_BOLD());
    go->setDefault(true);
    sign_in_status_ = new QLabel(sign_in_page);
    sign_in_status_->setObjectName(QStringLiteral("sign_in_status"));
    sign_in_status_->setWordWrap(true);
    sign_in_status_->setFont(BASE_FONT());
    for (QWidget* w :
         std::initializer_list<QWidget*>{host_, port_, database_, user_, password_, sslmode_})
        w->setMinimumWidth(320);
    auto* box = new QWidget(sign_in_page);
    box->setMaximumWidth(560);
    auto* box_layout = new QVBoxLayout(box);
    box_layout->addWidget(title);
    box_layout->addLayout(form);
    box_layout->addWidget(go, 0, Qt::AlignLeft);
    box_layout->addWidget(sign_in_status_);
    auto* page_layout = new QVBoxLayout(sign_in_page);
    page_layout->addStretch();
    page_layout->addWidget(box, 0, Qt::AlignHCenter);
    page_layout->addStretch(2);
    // Enter in any of the four text fields signs in just as the button does. The result of
    // sign_in() is dropped here because a failure is already shown in sign_in_status_.
    for (QLineEdit* e : {host_, database_, user_, password_})
        connect(e, &QLineEdit::returnPressed, this, [this] { sign_in(); });
    connect(go, &QPushButton::clicked, this, [this] { sign_in(); });
    pages_->addWidget(sign_in_page);
    resize(1200, 760);
}

TrainerWindow::~TrainerWindow() = default;

// Works on a local connection until open() has succeeded, so a failed attempt leaves server_, the
// page and the typed password as they were and the trainer can correct one field and try again.
bool TrainerWindow::sign_in() {
    auto server = std::make_unique<ServerConnection>(
        trainer_conninfo(host_->text().trimmed(), port_->value(), database_->text().trimmed(),
                         user_->text().trimmed(), password_->text(), sslmode_->currentText()));
    QString why;
    if (!server->open(&why)) {
        sign_in_status_->setText(QStringLiteral("The server cannot be reached: ") + why);
        return false;
    }
    password_->clear();
    // The window takes the connection over before the views are made, because they are given
    // server_->database() and go on using it after this method returns.
    server_ = std::move(server);
    auto* tabs = new QTabWidget(pages_);
    tabs->setObjectName(QStringLiteral("trainer_tabs"));
    tabs->setFont(BASE_FONT());
    auto* cohort = new CohortView(server_->database(), save_, tabs);
    cohort->setObjectName(QStringLiteral("cohort_view"));
    auto* items = new ItemsView(server_->database(), save_, tabs);
    items->setObjectName(QStringLiteral("items_view"));
    tabs->addTab(cohort, QStringLiteral("Cohort"));
    tabs->addTab(items, QStringLiteral("Item analysis"));
    pages_->addWidget(tabs);
    pages_->setCurrentWidget(tabs);
    setWindowTitle(QStringLiteral("QUELVO PRO — Trainer — %1").arg(database_->text().trimmed()));
    cohort->refresh();
    // The first subject is shown only when refresh_subjects() reports success. The list is found
    // by its object name, which must match the one ItemsView gives it, as the result is used
    // without a null check.
    if (items->refresh_subjects())
        items->show_subject(
            items->findChild<QComboBox*>(QStringLiteral("items_subject"))->currentText());
    return true;
}

void save_table_with_dialog(QWidget* parent, const ExportTable& csv_form,
                            const ExportTable& pdf_form, bool pdf) {
    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".csv");
    // Both formats take their name from the CSV form's title. A PDF made on 7 March 2026 at 14:05
    // is offered in the home folder with a name ending in _20260307_1405.pdf.
    const QString suggested = QDir::home().filePath(
        reports::safe_file_part(csv_form.title, QStringLiteral("table")) + QLatin1Char('_') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm")) + suffix);
    const QString path = QFileDialog::getSaveFileName(
        parent, pdf ? QStringLiteral("Export PDF") : QStringLiteral("Export CSV"), suggested,
        pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("CSV (*.csv)"));
    // An empty path means that the dialog was cancelled, so nothing is built or written.
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> bytes =
        pdf ? table_pdf(pdf_form, QDateTime::currentDateTime()) : table_csv(csv_form);
    // One warning covers a table that gave no bytes and a failed write. The test of bytes comes
    // first, so an empty optional is never dereferenced.
    if (!bytes || !reports::write_report_file(path, *bytes))
        QMessageBox::warning(parent, QStringLiteral("Export"),
                             QStringLiteral("The file could not be written:\n") + path);
}

}  // namespace quelvo

namespace quelvo {

int run_trainer_window(int& argc, char** argv) {
    // The application object must exist before any widget and outlive them all, hence its place
    // before the window. It keeps a reference to argc, which is why argc is passed by reference
    // down to here.
    QApplication app(argc, argv);
    if (const auto icon = paths::find_app_icon())
        QApplication::setWindowIcon(QIcon(*icon));
    TrainerWindow window(save_table_with_dialog);
    window.showMaximized();
    return app.exec();
}

}  // namespace quelvo
