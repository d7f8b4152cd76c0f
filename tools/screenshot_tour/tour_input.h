#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace quelvo::tour {

// A step of the tour that could not be taken; the tour stops with its message.
struct TourError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the event loop for `ms` milliseconds.
void wait(int ms);

// Runs the event loop until `ready` holds; throws TourError naming `what` after `timeout_ms`.
void wait_until(const std::function<bool()>& ready, const QString& what, int timeout_ms = 10000);

// The first visible push button under `root` with that text; throws TourError when none.
QPushButton* button(QWidget* root, const QString& text);

// The child of `root` with that object name and type; throws TourError when none.
template <typename T>
T* child(QObject* root, const QString& name) {
    T* found = root ? root->findChild<T*>(name) : nullptr;
    if (!found)
        throw TourError("no widget named " + name.toStdString());
    return found;
}

// A left click in the middle of `widget` (or at `at`), then the events it causes.
void click(QWidget* widget, QPoint at = QPoint());

// Types `text` key by key into `widget`.
void type(QWidget* widget, const QString& text);

// Opens a drop-down list and clicks the entry `text`, as a user would.
void choose(QComboBox* combo, const QString& text);

}  // namespace quelvo::tour
