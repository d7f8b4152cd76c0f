#pragma once

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QTextLayout>

#include <memory>
#include <optional>

namespace quelvo {

// One cell of the portal's bordered tables (results, score details): a plain-text label with
// a 1-pixel border, inner padding, its own background and a wrap length in pixels.
//
// The wrap length works like a classic toolkit "wraplength": 0 keeps each line of the text on
// one line; a positive value breaks lines at that many pixels. The cell asks for the size of
// its text (wrapped at the wrap length) plus padding and border, and never less, so a table
// column is as wide as its widest cell. When the grid gives the cell more room than that, the
// text still wraps at the wrap length and sits at the left.
class TableCell : public QLabel {
    Q_OBJECT
  public:
    struct Style {
        QColor background;
        QColor text;
        QColor border = QColor(0, 0, 0);
        QMargins padding;  // inside the border
    };

    // Without a font the cell uses its parent's font.
    TableCell(const QString& text, const std::optional<QFont>& font, const Style& style,
              QWidget* parent = nullptr);

    void set_wrap_width(int pixels);
    int wrap_width() const { return wrap_width_; }

    // Shows the text from `position` on (a note under the cell's main text) in italics; -1
    // (the default) for none.
    void set_italic_from(qsizetype position);
    qsizetype italic_from() const { return italic_from_; }

    // A new text, laid out afresh.
    void set_cell_text(const QString& text);
    // Tab characters in the text advance to multiples of `pixels` (0: the font's default).
    void set_tab_stop(int pixels);
    // The text at the top of the cell rather than centred vertically.
    void set_top_aligned(bool top);

    void set_text_colour(const QColor& colour);
    QColor text_colour() const { return text_; }
    QColor background_colour() const { return background_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The text is laid out in a layout kept with the cell, which painting draws. A new wrap
    // length lays it out again (Qt shapes the text again then), except when no line was
    // broken and every line fits the new length: the layout stays as it is.
    QSize text_size() const;
    void lay_out_text() const;

    QColor background_;
    QColor text_;
    QColor border_;
    QMargins padding_;
    int wrap_width_ = 0;
    qsizetype italic_from_ = -1;
    int tab_stop_ = 0;
    bool top_aligned_ = false;
    mutable std::unique_ptr<QTextLayout> layout_;
    mutable QSize text_size_;          // invalid while the lines must be broken again
    mutable int unbroken_width_ = -1;  // widest paragraph when no line is broken, else -1
};

// A table cell whose text is laid out once, when it is made: a label with a 1 px black border
// around its inner space (`pad_x`, `pad_y` inside the border), its text wrapped at `wrap` px
// when it is wider than that (0: never). Size hints and painting reuse that one layout, so a
// table of hundreds of cells shapes each text only once. The background comes from the palette.
class LaidOutCell : public QLabel {
    Q_OBJECT
  public:
    LaidOutCell(const QString& text, const QFont& font, Qt::Alignment alignment, QWidget* parent,
                int pad_x, int pad_y, int wrap = 0);

    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }
    bool hasHeightForWidth() const override { return false; }
    int heightForWidth(int) const override { return -1; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTextLayout layout_;
    Qt::Alignment alignment_;
    qreal text_width_ = 0;
    qreal text_height_ = 0;
    QSize hint_;
};

}  // namespace quelvo
