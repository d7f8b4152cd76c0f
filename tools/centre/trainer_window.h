#pragma once

// The trainer's window of quelvo-centre: a trainer's role of the centre database signs in
// (the password typed here is held in memory for the connection only, or libpq finds it in its
// password file), then the Cohort and Item analysis views.

#include "centre/server_connection.h"
#include "trainer_views.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace quelvo {

// A libpq connection string of the typed fields; every value is quoted so that none can add a
// keyword of its own.
QString trainer_conninfo(const QString& host, int port, const QString& database,
                         const QString& user, const QString& password, const QString& sslmode);

class TrainerWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit TrainerWindow(SaveTable save, QWidget* parent = nullptr);
    ~TrainerWindow() override;
    // Connects with the typed fields and opens the views; false with the reason shown.
    bool sign_in();

  private:
    SaveTable save_;
    QStackedWidget* pages_;
    QLineEdit *host_, *database_, *user_, *password_;
    QSpinBox* port_;
    QComboBox* sslmode_;
    QLabel* sign_in_status_;
    std::unique_ptr<ServerConnection> server_;
};

// The window's run: quelvo-centre without a command.
int run_trainer_window(int& argc, char** argv);

// Asks for a file name and writes the table there (the run of the real window).
void save_table_with_dialog(QWidget* parent, const ExportTable& csv_form,
                            const ExportTable& pdf_form, bool pdf);

}  // namespace quelvo
