#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QPushButton;

namespace quelvo {

// A callout over a window's widgets: a box with a text, a "next" and a "skip" button, placed
// beside the widget it explains with an arrow pointing at it, and a ring drawn around that
// widget. It is a child widget of `host`, so it moves with the window and takes no window of
// its own; it takes the keyboard focus (Enter or Space: next, Esc: skip) and a screen reader
// reads its text as the focused button's description.
class Callout : public QFrame {
    Q_OBJECT
  public:
    Callout(QWidget* host, const QString& next_text, const QString& skip_text);

    // Shows `text` pointing at `target` (a widget inside the host); `step` names the step
    // for a screen reader ("Step 2 of 9"). With `take_focus` its "next" button gets the focus.
    void point_at(QWidget* target, const QString& text, const QString& step,
                  bool take_focus = true);
    QWidget* target() const { return target_; }
    QString text() const;
    QPushButton* next_button() const { return next_; }
    QPushButton* skip_button() const { return skip_; }

  signals:
    void next_requested();
    void skip_requested();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void place();

    QLabel* label_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPointer<QWidget> target_;
    QWidget* ring_ = nullptr;
    bool above_ = false;  // the callout stands above its target (no room below)
    int arrow_x_ = 0;     // where the arrow meets the callout's edge
};

}  // namespace quelvo
