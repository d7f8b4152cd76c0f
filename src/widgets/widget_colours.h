#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace quelvo {

// Colours through the palette rather than style sheets: a screen of hundreds of widgets stays
// cheap to build and to tear down (a style sheet makes every descendant restyle on reparenting).
inline void set_colours(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        widget->setAutoFillBackground(true);
    }
    if (text.isValid())
        palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

// Fills the widget's background with `background`, keeping its text colour.
inline void fill_background(QWidget* widget, const QColor& background) {
    set_colours(widget, background, QColor());
}

// Sets the widget's text colour, keeping its background.
inline void set_text_colour(QWidget* widget, const QColor& text) {
    set_colours(widget, QColor(), text);
}

}  // namespace quelvo
