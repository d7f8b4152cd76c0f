#pragma once

// Label sizes measured in the font's own characters and pixels.

class QFont;
class QLabel;

namespace quelvo {

// Width in pixels of `chars` average characters ('0') of `font`, as a character-sized widget.
int char_width(const QFont& font, int chars);

// Makes `label` wrap its text at `wrap_px` pixels: as wide as its longest line up to that width,
// and as tall as the wrapped text.
void wrap_label_at(QLabel* label, int wrap_px);

}  // namespace quelvo
