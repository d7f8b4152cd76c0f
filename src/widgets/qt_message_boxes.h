#pragma once

#include "widgets/message_boxes.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace quelvo {

// Modal QMessageBox boxes parented to the window the student is looking at: the open modal
// window when there is one, else the main window; never to a screen's widget, so a box that is
// open while the screen is rebuilt cannot outlive its parent. Each box runs its own nested
// event loop, so timers keep firing while it is open.
class QtMessageBoxes final : public MessageBoxes {
  public:
    explicit QtMessageBoxes(QWidget* main_window) : main_window_(main_window) {}

    void info(const QString& title, const QString& text) override;
    void warning(const QString& title, const QString& text) override;
    void error(const QString& title, const QString& text) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    void close_open_boxes() override;
    bool any_open() const override;

  private:
    int run(QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons);

    QPointer<QWidget> main_window_;
    std::vector<QPointer<QMessageBox>> open_;
};

}  // namespace quelvo
