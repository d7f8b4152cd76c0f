#include "widgets/qt_message_boxes.h"

#include <QApplication>

#include <algorithm>

namespace quelvo {

namespace {
constexpr qreal READABLE_POINTS = 12;
}

int QtMessageBoxes::run(QMessageBox::Icon icon, const QString& title, const QString& text,
                        QMessageBox::StandardButtons buttons) {
    // The box belongs to the window the student is looking at: a modal window that is open
    // (the REAL EXAM selection, or another box), else the main window. A window manager keeps
    // a box above the window it is transient for, so a box parented to the main window would
    // open underneath a full-screen dialog.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = main_window_;
    QPointer<QMessageBox> box = new QMessageBox(icon, title, text, buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setTextFormat(Qt::PlainText);  // texts carry the student's name as typed
    // As large as the screens' own text (12 pt), not the toolkit's small default.
    QFont font = box->font();
    if (font.pointSizeF() > 0 && font.pointSizeF() < READABLE_POINTS) {
        font.setPointSizeF(READABLE_POINTS);
        box->setFont(font);
    }
    if (buttons & QMessageBox::No) {
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    }
    open_.emplace_back(box);
    // exec() returns safely even when the parent, and with it the box, goes away meanwhile.
    const int result = box->exec();
    open_.erase(
        std::remove_if(open_.begin(), open_.end(),
                       [&](const QPointer<QMessageBox>& p) { return p.isNull() || p == box; }),
        open_.end());
    delete box.data();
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
