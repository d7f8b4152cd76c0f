#pragma once

// A table view whose cells look like the portal's bordered cells: each cell its own
// background, a 1-pixel border, inner padding and its text wrapped at its column's wrap
// length. The rows come from any item model; a screen reader walks it as a table (rows,
// columns, headers), which a grid of labels never is.

#include <QHash>
#include <QHeaderView>
#include <QMargins>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace quelvo {

struct CellColumn {
    int wrap = 0;  // pixels; 0 keeps each line of the text on one line
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool break_words = false;  // a word longer than the wrap length is broken inside
};

struct CellLook {
    QMargins padding;
    QColor text = Qt::black;     // without a ForegroundRole
    QColor background;           // without a BackgroundRole; invalid: the viewport shows
    QColor border = Qt::black;   // invalid: no border
    QColor selected_background;  // rows of the selection; invalid: the selection is not shown
    QMargins gap;                // room left around the bordered cell, in the view's ground
    int italic_from_role = -1;   // a role giving the position from which the text is italic
    int tab_stop_role = -1;      // a role giving the distance of the text's tab stops, in pixels
    bool exact_centre = false;   // the text centred to the fraction of a pixel, not rounded
};

// Lays out a cell's text: wrapped at the column's wrap length, italic from a position, kept
// once per cell so that measuring and painting shape each text only once.
class CellTexts {
  public:
    // The size of the text of cell (`row`, `column`) laid out for `look`; the layout is kept
    // for painting. A new wrap length lays the kept text out again without shaping it again.
    QSize size(int row, int column, const QString& text, const QFont& font, const CellColumn& look,
               int italic_from, int tab_stop = 0) const;
    QTextLayout* layout(int row, int column) const;
    // The size of a laid-out text before rounding up (an empty size for none).
    QSizeF exact_size(int row, int column) const;
    void clear() { cells_.clear(); }

  private:
    struct Cell {
        QString text;
        QFont font;
        int italic_from = -1;
        int tab_stop = 0;
        int wrap = -1;
        bool break_words = false;
        QSize size;
        QSizeF exact;  // before rounding up
        std::shared_ptr<QTextLayout> layout;
    };
    static quint64 key(int row, int column) {
        return (static_cast<quint64>(static_cast<quint32>(row)) << 32) |
               static_cast<quint32>(column);
    }
    mutable QHash<quint64, Cell> cells_;
};

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    CellDelegate(const CellLook& look, std::vector<CellColumn> columns, QObject* parent);

    void set_wrap(int column, int wrap);
    const CellColumn& column(int c) const;
    const CellLook& look() const { return look_; }
    // Forgets the laid-out texts: call when the model's texts change.
    void forget_texts() { texts_.clear(); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A widget in a cell (a button) fills the cell.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

  private:
    QFont font_of(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    int italic_from(const QModelIndex& index) const;
    int tab_stop(const QModelIndex& index) const;
    // The column's alignment, unless the model gives the cell its own.
    Qt::Alignment alignment(const QModelIndex& index) const;
    QSize text_size(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    CellLook look_;
    std::vector<CellColumn> columns_;
    CellTexts texts_;
};

// A header drawn as a row (or column) of the same cells: one background, its own font, the
// sections' texts from the model's header data, wrapped at each section's wrap length.
class CellHeader : public QHeaderView {
    Q_OBJECT
  public:
    CellHeader(Qt::Orientation orientation, const CellLook& look, std::vector<CellColumn> sections,
               QWidget* parent);

    void set_wrap(int section, int wrap);

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical_index) const override;
    QSize sectionSizeFromContents(int logical_index) const override;

  private:
    QString text_of(int section) const;
    const CellColumn& section_look(int section) const;

    CellLook look_;
    std::vector<CellColumn> sections_;
    CellTexts texts_;
};

// Paints one bordered cell: its background, its border, the laid-out text at its alignment.
void paint_cell(QPainter* painter, const QRect& rect, const CellLook& look,
                const QColor& background, const QColor& text_colour, QTextLayout* layout,
                QSizeF text_size, Qt::Alignment alignment);

// The table: no grid of its own (each cell draws its border), no frame, scrolling by pixels,
// the whole row selected. Up and Down move the current row and bring it to the top; Home and
// End go to the first and the last row.
class CellTable : public QTableView {
    Q_OBJECT
  public:
    explicit CellTable(QWidget* parent);

    // Every row as high as its tallest cell (at the columns' present widths and wraps).
    void fit_rows();
    // The same, first for the rows that fill the viewport from the top, and for the others
    // once those are painted (a new table shows at once, the rest is measured after).
    void fit_rows_in_view_first();
    // A column as wide as its widest cell or heading; every column so.
    void fit_column(int column);
    void fit_columns();
    // The height all rows and the column header take.
    int content_height() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void fit_row(int row, QStyleOptionViewItem& option);
    void fit_rest_of_rows(int pass, int row);

    bool moved_by_key_ = false;
    int fitting_ = 0;     // counts the passes of fit_rows_in_view_first, so a late one gives way
    int rest_from_ = -1;  // the first row left to fit after the next paint, or -1
};

}  // namespace quelvo
