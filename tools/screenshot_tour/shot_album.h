#pragma once

#include <QString>
#include <QWidget>

namespace quelvo::tour {

// Saves screenshots of windows into one folder: each grabbed as drawn, at its real size in
// device pixels (never scaled: a shrunk picture would hide a window that overflows its
// screen), and written as a compact PNG.
class ShotAlbum {
  public:
    explicit ShotAlbum(QString folder);

    // Grabs `widget` and writes <folder>/<name>.png; prints one line and returns false on failure.
    bool save(QWidget* widget, const QString& name);

    int saved() const { return saved_; }
    int failed() const { return failed_; }

  private:
    QString folder_;
    int saved_ = 0;
    int failed_ = 0;
};

}  // namespace quelvo::tour
