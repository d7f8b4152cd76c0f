#pragma once

#include <QColor>
#include <QPushButton>

class QPainter;

namespace quelvo {

// A push button that paints its own colours: a raised 2 px bevel in its background colour, its
// text centred, and optionally a highlight ring around it (one colour while it lacks the focus,
// another while it has it) and other colours while pressed or under the pointer. With the flat
// look it is a plain coloured block instead, its text a fixed padding in from its edges. It is
// cheap to recolour (no style sheet), looks the same with every platform style, and is still a
// standard push button for keyboard, mouse and screen readers.
class FlatButton : public QPushButton {
    Q_OBJECT
  public:
    explicit FlatButton(const QString& text, QWidget* parent = nullptr);

    void set_colours(const QColor& background, const QColor& text);
    // Colours while pressed or under the pointer.
    void set_active_colours(const QColor& background, const QColor& text);
    // Colours while held down only, and while disabled (an invalid colour keeps the usual one).
    void set_pressed_colours(const QColor& background, const QColor& text);
    void set_disabled_colours(const QColor& background, const QColor& text);
    // The flat look: no bevel, the text `horizontal` and `vertical` pixels in from the edges.
    void set_flat_look(int horizontal, int vertical);
    // A solid outline of `width` pixels just inside the edge while the button has the focus.
    void set_focus_outline(int width, const QColor& colour);
    void set_ring(int width, const QColor& unfocused, const QColor& focused);
    // Space left unpainted around the button, inside its geometry.
    void set_margin(int margin);
    // A folded corner at the top right, in the text's colour over a dark edge: a mark that
    // does not rely on the background colour (a flagged item, for example).
    void set_corner_mark(bool shown);
    bool corner_mark() const { return corner_mark_; }

    QColor background() const { return background_; }
    QColor text_colour() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct StateColours {
        QColor background;
        QColor text;
    };
    QColor state_colour(QColor StateColours::*which, const QColor& usual) const;
    QColor fill_colour() const;
    QColor ink_colour() const;
    void paint_flat(QPainter& painter, QRect area);

    QColor background_ = Qt::lightGray;
    QColor text_ = Qt::black;
    StateColours active_;
    StateColours pressed_;
    StateColours disabled_;
    bool flat_look_ = false;
    QSize padding_;
    int outline_ = 0;
    QColor outline_colour_;
    int margin_ = 0;
    int ring_ = 0;
    QColor ring_unfocused_;
    QColor ring_focused_;
    bool hovered_ = false;
    bool corner_mark_ = false;
};

}  // namespace quelvo
