#pragma once

#include <QString>

namespace quelvo {

// Every information, warning, error and yes/no box of the portal goes through this seam.
// The application installs QtMessageBoxes; tests install a scripted implementation.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual void info(const QString& title, const QString& text) = 0;
    virtual void warning(const QString& title, const QString& text) = 0;
    virtual void error(const QString& title, const QString& text) = 0;
    // True for Yes. Closing the box without choosing counts as No.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // Closes every box that is open (a question answers No), for an automatic submission.
    virtual void close_open_boxes() = 0;
    // True while a box is open.
    virtual bool any_open() const = 0;
};

}  // namespace quelvo
