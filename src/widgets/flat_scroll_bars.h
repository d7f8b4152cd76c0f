#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace quelvo {

// Scroll bars for the long tables: the platform style draws the arrows, while the groove and
// the handle are filled with plain colours (the platform style's button shades). Plain fills
// are cheap for the raster engine, whereas a gradient across a screen-high groove is split
// over worker threads and waits for them, which costs milliseconds on a busy machine. The bars
// stay standard scroll bars for keyboard, mouse and screen readers.
class FlatScrollBarStyle : public QProxyStyle {
    Q_OBJECT
  public:
    FlatScrollBarStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

// Gives both scroll bars of `area` the flat style (one style object shared by all of them).
void use_flat_scroll_bars(QAbstractScrollArea* area);

}  // namespace quelvo
