#pragma once

namespace quelvo::testing {

// Starts the offscreen platform with one screen of `width` x `height` logical pixels at 96 dpi,
// before the application object exists (the platform reads it once).
void use_offscreen_screen(int width, int height);

}  // namespace quelvo::testing
