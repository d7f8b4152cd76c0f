#include "widgets/qt_message_boxes.h"

#include <algorithm>

namespace quelvo {

int QtMessageBoxes::run(QMessageBox::Icon icon, const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, main_window_);
    box.setTextFormat(Qt::PlainText);  // texts carry the student's name as typed
    if (buttons & QMessageBox::No) {
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    open_.emplace_back(&box);
    const int result = box.exec();
    open_.erase(
        std::remove_if(open_.begin(), open_.end(),
                       [&](const QPointer<QMessageBox>& p) { return p.isNull() || p == &box; }),
        open_.end());
    return result;
}

void QtMessageBoxes::info(const QString& title, const QString& text) {
    run(QMessageBox::Information, title, text, QMessageBox::Ok);
}

void QtMessageBoxes::warning(const QString& title, const QString& text) {
    run(QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void QtMessageBoxes::error(const QString& title, const QString& text) {
    run(QMessageBox::Critical, title, text, QMessageBox::Ok);
}

bool QtMessageBoxes::ask_yes_no(const QString& title, const QString& text) {
    return run(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void QtMessageBoxes::close_open_boxes() {
    // done(No) ends each nested loop with the No answer; plain boxes end with Ok.
    for (const auto& box : open_) {
        if (!box)
            continue;
        const bool question = box->standardButtons() & QMessageBox::No;
        box->done(question ? QMessageBox::No : QMessageBox::Ok);
    }
}

bool QtMessageBoxes::any_open() const {
    return std::any_of(open_.begin(), open_.end(), [](const auto& p) { return !p.isNull(); });
}

}  // namespace quelvo
