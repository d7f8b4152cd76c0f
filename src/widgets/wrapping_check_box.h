#pragma once

#include <QCheckBox>
#include <QLabel>

namespace quelvo {

// A check box whose name wraps onto further lines when the room is narrower than the name
// (QCheckBox itself never wraps and cuts a long name off). The name stands in a word-wrapping
// label beside the indicator, at most `wrap_px` wide; a click anywhere on the box or its name
// ticks it. text() and the accessible name stay the name as given.
class WrappingCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    WrappingCheckBox(const QString& name, QWidget* parent, int wrap_px = 350);

    QLabel* name_label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int indent() const;
    int preferred_width() const;
    QLabel* label_;
    int wrap_px_;
};

}  // namespace quelvo
