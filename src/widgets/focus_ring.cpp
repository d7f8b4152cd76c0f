#include "widgets/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quelvo {

namespace {

FocusRing* the_ring = nullptr;

double channel(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Paints the ring over its control's edge; it takes no input and no focus.
class RingOverlay : public QWidget {
  public:
    explicit RingOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focus_ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QString());
    }
    QColor outer;  // the ring's outer pixel line, next to the surroundings
    QColor inner;  // its inner line, next to the control

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!outer.isValid() || !inner.isValid())
            return;
        QPainter painter(this);
        frame(painter, rect(), outer);
        frame(painter, rect().adjusted(1, 1, -1, -1), inner);
    }

  private:
    static void frame(QPainter& painter, const QRect& r, const QColor& colour) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    }
};

QColor pixel_of(QWidget* widget, QPoint at) {
    if (!widget || !widget->rect().contains(at))
        return {};
    const QImage image = widget->grab(QRect(at, QSize(1, 1))).toImage();
    if (image.isNull())
        return {};
    return image.pixelColor(0, 0);
}

QWidget* overlay_of(QWidget* parent) {
    return parent->findChild<QWidget*>(QStringLiteral("focus_ring"), Qt::FindDirectChildrenOnly);
}

}  // namespace

FocusRing::FocusRing() : QObject(qApp) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusRing::install() {
    if (the_ring || !qApp)
        return;
    the_ring = new FocusRing;
    QObject::connect(the_ring, &QObject::destroyed, [] { the_ring = nullptr; });
    the_ring->follow(QApplication::focusWidget());
}

FocusRing::Colours FocusRing::current_colours() {
    if (!the_ring || !the_ring->control_ || !the_ring->overlay_ || !the_ring->overlay_->isVisible())
        return {};
    return the_ring->colours_;
}

bool FocusRing::rings(const QWidget* control) {
    return control && the_ring && the_ring->control_ == control;
}

double FocusRing::contrast_ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FocusRing::pick_colour(const QList<QColor>& neighbours) {
    // Black and white, and strong hues at every lightness: a mid-lightness one still contrasts
    // with a light control on a dark bar, where neither black nor white could.
    static const std::vector<QColor> candidates = [] {
        std::vector<QColor> list{QColor("#000000"), QColor("#ffffff")};
        for (int hue : {45, 210, 290, 20, 0})
            for (int lightness = 16; lightness < 255; lightness += 8)
                list.push_back(QColor(QColor::fromHsl(hue, 255, lightness).rgb()));
        return list;
    }();
    QColor best = candidates.front();
    double best_score = -1;
    for (const QColor& candidate : candidates) {
        double worst = 21;
        for (const QColor& n : neighbours) {
            if (n.isValid())
                worst = std::min(worst, contrast_ratio(candidate, n));
        }
        if (worst > best_score + 1e-9) {
            best_score = worst;
            best = candidate;
        }
    }
    return best;
}

void FocusRing::follow(QWidget* now) {
    if (control_)
        control_->removeEventFilter(this);
    if (viewport_)
        viewport_->removeEventFilter(this);
    viewport_ = nullptr;
    if (overlay_)
        overlay_->hide();
    control_ = nullptr;
    if (!now || now->isWindow() || !now->parentWidget())
        return;
    control_ = now;
    // The ring is a sibling laid over the control, so nothing inside the control (a scroll
    // area's bars, a combo box's parts) can cover it, and it is clipped where the control is.
    QWidget* parent = now->parentWidget();
    if (!overlay_ || overlay_->parentWidget() != parent) {
        if (overlay_)
            overlay_->deleteLater();
        overlay_ = new RingOverlay(parent);
    }
    now->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(now)) {
        viewport_ = area->viewport();
        viewport_->installEventFilter(this);
    }
    place();
    recolour();
    overlay_->show();
}

void FocusRing::place() {
    if (!control_ || !overlay_)
        return;
    overlay_->setGeometry(QRect(control_->pos(), control_->size()));
    overlay_->stackUnder(control_);
    overlay_->raise();
}

FocusRing::Neighbours FocusRing::neighbours_of(QWidget* control) {
    // The control's edge just inside the ring, and its surroundings just outside it, on all
    // four sides, as drawn.
    const int w = control->width();
    const int h = control->height();
    const int in = WIDTH + 1;
    Neighbours found;
    for (QPoint p : {QPoint(in, h / 2), QPoint(w - 1 - in, h / 2), QPoint(w / 2, in),
                     QPoint(w / 2, h - 1 - in)})
        found.inside << pixel_of(control, p);
    if (QWidget* parent = control->parentWidget()) {
        const QPoint o = control->pos();
        // Only the background itself: not a neighbouring control that happens to be close.
        for (QPoint p : {QPoint(o.x() - 1, o.y() + h / 2), QPoint(o.x() + w, o.y() + h / 2),
                         QPoint(o.x() + w / 2, o.y() - 1), QPoint(o.x() + w / 2, o.y() + h)}) {
            QWidget* there = parent->childAt(p);
            if (!there || there == overlay_of(parent))
                found.outside << pixel_of(parent, p);
        }
    }
    const auto invalid = [](const QColor& c) { return !c.isValid(); };
    found.inside.removeIf(invalid);
    found.outside.removeIf(invalid);
    if (found.inside.isEmpty())
        found.inside << control->palette().color(control->backgroundRole());
    if (found.outside.isEmpty())
        found.outside = found.inside;
    return found;
}

FocusRing::Colours FocusRing::ring_colours(const Neighbours& around) {
    // One colour when it contrasts at least 3:1 with both sides; otherwise (a saturated control
    // on a light ground, a light one on a dark bar) the outer line is chosen for the
    // surroundings and the inner one for the control and against the outer line.
    const QColor single = pick_colour(around.inside + around.outside);
    double worst = 21;
    for (const QColor& c : around.inside + around.outside)
        worst = std::min(worst, contrast_ratio(single, c));
    if (worst >= 3.0)
        return {single, single};
    const QColor outer = pick_colour(around.outside);
    return {outer, pick_colour(around.inside + QList<QColor>{outer})};
}

void FocusRing::recolour() {
    recolour_pending_ = false;
    if (!control_ || !overlay_)
        return;
    auto* ring = static_cast<RingOverlay*>(overlay_.data());
    // The grabs' own painting is not a redraw of the control.
    sampling_ = true;
    const Colours colours = ring_colours(neighbours_of(control_));
    sampling_ = false;
    // A widget raised later over the control must not cover the ring.
    const QObjectList& siblings = overlay_->parentWidget()->children();
    if (!siblings.isEmpty() && siblings.constLast() != overlay_)
        overlay_->raise();
    if (ring->outer != colours.outer || ring->inner != colours.inner) {
        ring->outer = colours.outer;
        ring->inner = colours.inner;
        overlay_->update();
    }
    colours_ = colours;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (sampling_)
        return false;
    if (viewport_ && watched == viewport_) {
        // The content under the ring was drawn anew (rows laid out, scrolled, recoloured).
        if (event->type() == QEvent::Paint && !recolour_pending_) {
            recolour_pending_ = true;
            QTimer::singleShot(0, this, [this] { recolour(); });
        }
        return false;
    }
    if (watched != control_)
        return false;
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Move:
            place();
            [[fallthrough]];
        case QEvent::Paint:
            // The control (or its row) may have changed colour: choose again once it is drawn.
            if (!recolour_pending_) {
                recolour_pending_ = true;
                QTimer::singleShot(0, this, [this] { recolour(); });
            }
            break;
        case QEvent::Hide:
            if (overlay_)
                overlay_->hide();
            break;
        case QEvent::Show:
            if (overlay_ && control_->hasFocus()) {
                place();
                overlay_->show();
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace quelvo
