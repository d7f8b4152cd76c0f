/*
 * Shows an explaining box with an arrow and a ring around a target widget, and reports the user's
 * answer as signals; moving on or closing is left to whoever receives them. point_at() sets the
 * texts and calls place(), which works out the position, the side and the arrow's offset that
 * paintEvent() then draws from. A resize of the host runs place() again, so the box follows its
 * target.
 */
#include "widgets/callout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quelvo {

namespace {

constexpr int ARROW = 12;  // the arrow's height
constexpr int WIDTH = 380;
const QColor BACKGROUND(0xff, 0xf8, 0xc4);
const QColor EDGE(0x1f, 0x29, 0x37);
const QColor RING(0xf5, 0x9e, 0x0b);

// A frame of four pixels around a widget, drawn over it without taking its clicks.
class TargetRing : public QWidget {
  public:
    explicit TargetRing(QWidget* host) : QWidget(host) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The pen is centred on its line, so insetting the line by 2 puts all four pixels inside
        // the widget.
        painter.setPen(QPen(RING, 4));
        painter.drawRect(rect().adjusted(2, 2, -2, -2));
    }
};

}  // namespace

Callout::Callout(QWidget* host, const QString& next_text, const QString& skip_text) : QFrame(host) {
    setObjectName(QStringLiteral("callout"));
    setFixedWidth(WIDTH);
    // The ring is a child of the host and not of the callout, whose own rectangle would clip it.
    // The host must not be null.
    ring_ = new TargetRing(host);
    ring_->setObjectName(QStringLiteral("callout_ring"));
    auto* column = new QVBoxLayout(this);
    // Room for the arrow is kept at top and bottom alike, so the height is the same on either side
    // of the target and place() can measure first and choose the side afterwards.
    column->setContentsMargins(14, 12 + ARROW, 14, 12 + ARROW);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("callout_text"));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    QPalette ink = label_->palette();
    // The box has a fixed pale ground, so the text colour is fixed as well and doesn't follow the
    // theme's palette.
    ink.setColor(QPalette::WindowText, EDGE);
    label_->setPalette(ink);
    column->addWidget(label_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    skip_ = new QPushButton(skip_text, this);
    skip_->setObjectName(QStringLiteral("callout_skip"));
    next_ = new QPushButton(next_text, this);
    next_->setObjectName(QStringLiteral("callout_next"));
    buttons->addWidget(skip_);
    buttons->addWidget(next_);
    column->addLayout(buttons);
    connect(next_, &QPushButton::clicked, this, &Callout::next_requested);
    connect(skip_, &QPushButton::clicked, this, &Callout::skip_requested);
    host->installEventFilter(this);
}

QString Callout::text() const {
    return label_->text();
}

// The texts go in first because place() measures them. raise() has to follow place(), which lifts
// the ring to the top, so that the box ends up above the ring.
void Callout::point_at(QWidget* target, const QString& text, const QString& step, bool take_focus) {
    target_ = target;
    label_->setText(text);
    setAccessibleName(step);
    setAccessibleDescription(text);
    next_->setAccessibleDescription(step + QStringLiteral(": ") + text);
    adjustSize();
    place();
    show();
    raise();
    if (take_focus)
        next_->setFocus(Qt::OtherFocusReason);
}

void Callout::place() {
    QWidget* host = parentWidget();
    // target_ turns null when the target is destroyed; the ring then goes, and the box stays where
    // it is.
    if (!host || !target_) {
        ring_->hide();
        return;
    }
    const QRect aim(target_->mapTo(host, QPoint(0, 0)), target_->size());
    // Four pixels are added on each side, just what the ring's pen covers, so it surrounds the
    // target without hiding its edge.
    ring_->setGeometry(aim.adjusted(-4, -4, 4, 4));
    ring_->show();
    ring_->raise();
    const int height = sizeHint().height();
    // Below is preferred. In a host 600 high, with the target from 500 to 550 and a box of 120,
    // 550 + 120 is too much, so the box goes above at 380. If neither side has room, it is pushed
    // up from the host's foot and overlaps the target.
    above_ = aim.bottom() + height > host->height() && aim.top() - height >= 0;
    const int y = above_ ? aim.top() - height : std::min(aim.bottom(), host->height() - height);
    // The inner max keeps the upper bound from falling below 0 in a host narrower than the box,
    // since std::clamp needs ordered bounds.
    const int x = std::clamp(aim.center().x() - WIDTH / 2, 0, std::max(0, host->width() - WIDTH));
    setGeometry(x, std::max(0, y), WIDTH, height);
    // The arrow stays between 24 and 356, clear of the rounded corners, even if the target's
    // centre lies further out.
    arrow_x_ = std::clamp(aim.center().x() - x, ARROW * 2, WIDTH - ARROW * 2);
    update();
}

void Callout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(EDGE, 2));
    painter.setBrush(BACKGROUND);
    const QRectF box = QRectF(rect()).adjusted(1, ARROW + 1, -1, -ARROW - 1);
    painter.drawRoundedRect(box, 6, 6);
    // The arrow, from the box's edge toward the target.
    const qreal edge = above_ ? box.bottom() : box.top();
    const qreal tip = above_ ? height() - 1 : 1;
    const QPolygonF arrow(
        {QPointF(arrow_x_ - ARROW, edge), QPointF(arrow_x_, tip), QPointF(arrow_x_ + ARROW, edge)});
    painter.drawPolygon(arrow);
    painter.setPen(Qt::NoPen);
    // Paints over the box's outline at the arrow's base, so that box and arrow look like one
    // shape.
    painter.drawRect(QRectF(arrow_x_ - ARROW + 2, above_ ? edge - 2 : edge, 2 * ARROW - 4, 3));
}

// Handled keys return without the base class, which would ignore the event and let it travel on to
// the host, where Esc might close a dialog.
void Callout::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit next_requested();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit skip_requested();
        return;
    }
    QFrame::keyPressEvent(event);
}

// The resize is only observed, never consumed, so the host still handles it as usual.
bool Callout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

}  // namespace quelvo
