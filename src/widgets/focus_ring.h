#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quelvo {

// A 2 px ring drawn over the edge of whichever control has the keyboard focus, in every window
// of the application, whatever the control's own style does with the focus. Its colour is the
// strong colour that contrasts best with both the control's edge and what surrounds it, as
// they are drawn; where no single colour reaches 3:1 with both, its outer pixel line takes the
// colour for the surroundings and its inner line the one for the control. The colours are
// chosen again whenever the control is redrawn.
class FocusRing : public QObject {
    Q_OBJECT
  public:
    static constexpr int WIDTH = 2;

    // Installs the ring for the whole application (once; later calls do nothing).
    static void install();
    struct Colours {
        QColor outer;
        QColor inner;
    };
    // The ring's current colours, or invalid colours when no control shows it.
    static Colours current_colours();
    // Whether the application's ring is drawn around `control` (it has the focus and the ring
    // is installed): a control then needs no focus mark of its own.
    static bool rings(const QWidget* control);

    // WCAG contrast ratio of two colours (1 to 21).
    static double contrast_ratio(const QColor& a, const QColor& b);
    // The candidate colour whose smallest contrast with any of `neighbours` is largest.
    static QColor pick_colour(const QList<QColor>& neighbours);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Neighbours {
        QList<QColor> inside;
        QList<QColor> outside;
    };
    FocusRing();
    void follow(QWidget* now);
    void place();
    void recolour();
    static Neighbours neighbours_of(QWidget* control);
    static Colours ring_colours(const Neighbours& around);

    QPointer<QWidget> control_;
    // A scroll area draws its content in its viewport: its paints change what the ring lies on.
    QPointer<QWidget> viewport_;
    QPointer<QWidget> overlay_;
    Colours colours_;
    bool sampling_ = false;
    bool recolour_pending_ = false;
};

}  // namespace quelvo
