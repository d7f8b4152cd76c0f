#pragma once

// Keyboard and mouse-wheel scrolling of the portal's scrollable tables.

#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <optional>
#include <vector>

namespace quelvo {

enum class ScrollStep { LineUp, LineDown, LineLeft, LineRight, PageUp, PageDown, Top, Bottom };

// The step a key stands for: Up, Down, Page Up, Page Down, Home, End, and with `horizontal`
// also Left and Right.
std::optional<ScrollStep> scroll_step_for_key(int key, bool horizontal);

// Scrolls `area` by one step; nothing when the area is gone.
void scroll_area(QAbstractScrollArea* area, ScrollStep step);

// Scrolls `area` by whole wheel notches of `angle_delta` (120 units a notch; its vertical part,
// else its horizontal one), by a line a notch, horizontally when `sideways`.
void scroll_by_notches(QAbstractScrollArea* area, QPoint angle_delta, bool sideways);

// Scroll keys of a screen: window shortcuts on `area` that scroll it on the keys of
// scroll_step_for_key (alone or with Shift), pressed anywhere in `window`, while `active()`
// says so; while it does not, the key goes on to the widget with the focus (a list keeps its
// arrow keys for choosing). It ends with its parent object.
class WindowScrollKeys : public QObject {
    Q_OBJECT
  public:
    WindowScrollKeys(QWidget* window, QAbstractScrollArea* area, std::function<bool()> active,
                     QObject* parent);
    ~WindowScrollKeys() override;

  private:
    void act(int key, Qt::KeyboardModifiers modifiers);
    void set_enabled(bool enabled);

    QPointer<QWidget> window_;
    QPointer<QAbstractScrollArea> area_;
    std::function<bool()> active_;
    std::vector<QPointer<QShortcut>> shortcuts_;
};

// Scroll keys of a scrollable area that has the focus: Up, Down, Left, Right by a line,
// Page Up and Page Down by a page, Home and End to the top and bottom. A child of the area.
class FocusScrollKeys : public QObject {
    Q_OBJECT
  public:
    explicit FocusScrollKeys(QAbstractScrollArea* area);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QAbstractScrollArea> area_;
};

// Every wheel event of the window that holds `area` scrolls it by one line, wherever the
// pointer is: up for a movement away from the user, down otherwise; with Shift held, left and
// right instead. It watches the window itself (the QWindow that the window system delivers
// to), follows the area into another window, and ends with the area, being its child.
class ApplicationWheelScroll : public QObject {
    Q_OBJECT
  public:
    explicit ApplicationWheelScroll(QAbstractScrollArea* area);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch_window();
    void scroll(const QWheelEvent& wheel);

    QPointer<QAbstractScrollArea> area_;
    QPointer<QWindow> window_;
};

// Events of a scrollable table on a screen: the wheel over a watched widget scrolls `area` by
// whole notches (Shift: sideways), and a press on `background` itself, not on one of its
// widgets, gives the area the keyboard focus. Install it on the widgets it should watch.
class NotchWheelScroll : public QObject {
    Q_OBJECT
  public:
    NotchWheelScroll(QObject* parent, QAbstractScrollArea* area, QWidget* background);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> background_;
};

}  // namespace quelvo
