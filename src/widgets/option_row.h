#pragma once

#include <QRadioButton>
#include <QTextLayout>

#include <memory>

namespace quelvo {

// One answer option of the exam window: a radio button whose text breaks onto as many lines as
// it needs instead of running past the edge of its row, the row growing in height to hold it.
//
// Every option is a Tab stop of its own (a plain radio button of a group is one only while
// it is the checked one or none is), so that Tab walks through all of them, as the letter
// keys and the mouse reach them.
//
// Everything else is the radio button's own: its text (and so its accessible name), its
// checked state and group, its keys, its signals and its accessibility actions, so the
// window treats it as any radio button. The whole row is its click area, text and inner space
// included. A text that fits on one line is drawn by the radio button itself, exactly as an
// ordinary one; a longer text is broken at word boundaries (inside a word only when the word
// alone is wider than the line) and drawn in the same font and colour, the block starting at
// the same left edge and centred vertically like a single line.
class OptionRow : public QRadioButton {
    Q_OBJECT
  public:
    explicit OptionRow(QWidget* parent = nullptr);
    ~OptionRow() override;

    // The widest a line of text may be, in pixels; 0 lets lines run to the row's inner edge.
    void set_wrap_width(int pixels);
    int wrap_width() const { return wrap_width_; }

    // The number of lines the text takes at the row's present width.
    int line_count() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    // The text as the radio button draws it: "&&" stands for "&", a lone "&" marks a mnemonic.
    QString shown_text() const;
    // Room for the text in a row `row_width` pixels wide, within the wrap width.
    int text_room(int row_width) const;
    // Lays the text out in lines at most `room` pixels wide (kept until text, font or room
    // change) and returns the number of lines.
    int lay_out(int room) const;
    QSize style_size(const QSize& contents) const;

    int wrap_width_ = 0;
    mutable int around_ = -1;  // the style's width around the text, -1 until asked
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable QString laid_text_;  // the text() the layout was made for
    mutable int laid_room_ = -1;
    mutable int lines_ = 0;
    mutable QSizeF block_;  // size of the laid-out text block
};

}  // namespace quelvo
