#include "screens/splash_screen.h"

#include <stdexcept>

namespace quelvo {

// Not built yet: the start-up takes its road for a splash screen that cannot be built.
SplashScreen::SplashScreen(QWidget*, std::function<void()>) {
    throw std::runtime_error("splash screen not available");
}

}  // namespace quelvo
