#include "widgets/main_window.h"

#include <QVBoxLayout>

namespace quelvo {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("main_window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void MainWindow::close_for_good() {
    closing_for_good_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (close_handler_ && !closing_for_good_) {
        event->ignore();
        // A copy: the handler may bind another one while it runs.
        auto handler = close_handler_;
        handler();
        return;
    }
    event->accept();
    emit closed();
}

}  // namespace quelvo
