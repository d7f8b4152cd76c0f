#pragma once

#include <QScrollArea>

namespace quelvo {

// A vertical scroll area that shows its whole content whenever the window has room for it:
// it asks its layout for the height its content needs at the area's width (content that
// wraps grows taller as the area gets narrower), and when the layout cannot give that much it
// takes what it gets and scrolls. It never scrolls sideways: the content is as wide as the
// area. It takes no keyboard focus, so the keys of the window keep their meaning; the wheel
// scrolls it.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
  public:
    explicit FittingScrollArea(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int hinted_width_ = -1;
};

}  // namespace quelvo
