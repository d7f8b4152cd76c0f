#pragma once

// Texts of any length (a typed name, a long title) in places made for a line.

#include <QLabel>
#include <QString>

namespace quelvo {

// A one-line plain-text label for a place of fixed width: a text wider than the room it is
// given is drawn cut with "…", and the whole text stays its text(), its accessible name and,
// when cut, its tooltip. Its size hint is the whole text and its minimum a few characters, so a
// long text never widens the window around it.
class ElidedLabel : public QLabel {
  public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    // The text as drawn at the label's present width.
    QString shown_text() const;
    bool elided() const { return shown_text() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect text_rect() const;
    void update_tooltip();
};

}  // namespace quelvo
