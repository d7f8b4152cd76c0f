#pragma once

#include <QWidget>

#include <functional>

namespace quelvo {

// The full-screen agreement splash screen. When the student has ticked the agreement and
// pressed "Proceed", it closes itself and then runs `on_agree_callback` on the event loop.
class SplashScreen : public QWidget {
    Q_OBJECT
  public:
    SplashScreen(QWidget* main_window, std::function<void()> on_agree_callback);
};

}  // namespace quelvo
