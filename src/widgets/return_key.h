#pragma once

#include <QObject>

namespace quelvo {

// Return (and Enter) presses the push button that has the keyboard focus, as Space does, for
// the whole application. Buttons that already take Return themselves (a dialog's default
// buttons) keep their own handling, and keys a screen binds for itself come first (their
// filters are installed later, so they see the key earlier).
class ReturnKey : public QObject {
    Q_OBJECT
  public:
    // Installs it for the whole application (once; later calls do nothing).
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ReturnKey();
};

}  // namespace quelvo
