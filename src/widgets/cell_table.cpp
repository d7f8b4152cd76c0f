/*
 * Draws table cells and header sections as boxes with a gap, a border, padding and wrapped text,
 * and fits rows and columns to them. CellDelegate and CellHeader each own a CellTexts, which lays
 * out and caches the text, and both draw through paint_cell(), so what is measured is also what is
 * painted. CellTable asks the delegates for their size hints to set row heights and column widths.
 * Wrap widths are only stored by set_wrap(), so they must be set before the fitting calls, and a
 * later change needs a new fit.
 */
#include "widgets/cell_table.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quelvo {

namespace {

constexpr int BORDER = 1;

// The space between the box's outer edge and its text. A border counts only if its colour is
// valid: padding of 4 gives 5 with a border and 4 without.
QMargins frame_of(const CellLook& look) {
    const int border = look.border.isValid() ? BORDER : 0;
    return look.padding + QMargins(border, border, border, border);
}

// The gap lies outside the border. A text of 50 by 16 with padding 4, a border and a gap of 2
// needs 7 on each side, so 64 by 30.
QSize cell_size(const CellLook& look, QSize text) {
    const QMargins m = frame_of(look) + look.gap;
    return QSize(text.width() + m.left() + m.right(), text.height() + m.top() + m.bottom());
}

}  // namespace

// Returns the text's size in whole pixels, laying it out only if something changed since the last
// call for this cell. Entries are keyed by position alone, so after a sort or a model change the
// comparison with the stored text and font is what renews them.
QSize CellTexts::size(int row, int column, const QString& text, const QFont& font,
                      const CellColumn& look, int italic_from, int tab_stop) const {
    Cell& cell = cells_[key(row, column)];
    const bool same_text =
        cell.layout && cell.text == text && cell.font == font && cell.italic_from == italic_from;
    if (same_text && cell.wrap == look.wrap && cell.break_words == look.break_words &&
        cell.tab_stop == tab_stop)
        return cell.size;
    // A change of wrap or tab stop alone keeps the layout object and only breaks its lines anew; a
    // new text, font or italic start needs a new object.
    if (!same_text) {
        QString shown = text;
        // QTextLayout breaks at a line separator but not at a newline. One character replaces one,
        // so italic_from still points at the right place.
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        cell.layout = std::make_shared<QTextLayout>(shown, font);
        cell.layout->setCacheEnabled(true);
        // The italics run to the end of the text: from 4 in a text of six characters, the last two
        // are italic. -1 means none.
        if (italic_from >= 0 && italic_from < shown.size()) {
            QTextLayout::FormatRange italic;
            italic.start = italic_from;
            italic.length = static_cast<int>(shown.size()) - italic_from;
            italic.format.setFontItalic(true);
            cell.layout->setFormats({italic});
        }
        // The original text is stored and not the one with separators, or a text with newlines
        // would never match on the next call.
        cell.text = text;
        cell.font = font;
        cell.italic_from = italic_from;
    }
    cell.wrap = look.wrap;
    cell.break_words = look.break_words;
    cell.tab_stop = tab_stop;
    QTextOption option(Qt::AlignLeft);
    // A wrap of 0 or less means that lines end only at the text's own breaks; the huge line width
    // below goes with it.
    option.setWrapMode(look.wrap <= 0     ? QTextOption::ManualWrap
                       : look.break_words ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                          : QTextOption::WordWrap);
    if (tab_stop > 0)
        option.setTabStopDistance(tab_stop);
    cell.layout->setTextOption(option);
    const qreal line_width = look.wrap > 0 ? look.wrap : 1e7;
    qreal y = 0;
    qreal width = 0;
    cell.layout->beginLayout();
    for (QTextLine line = cell.layout->createLine(); line.isValid();
         line = cell.layout->createLine()) {
        line.setLineWidth(line_width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The width is that of the longest line as set, so a wrapped text can come out narrower
        // than its wrap width.
        width = std::max(width, line.naturalTextWidth());
    }
    cell.layout->endLayout();
    // An empty text still gets the height of a line in its font, so an empty cell doesn't
    // collapse.
    const qreal least_height = QFontMetricsF(font).height();
    // The unrounded size is kept next to the rounded one: a width of 41.2 is reported as 42, but
    // exact centring needs the 41.2.
    cell.exact = QSizeF(width, std::max(y, least_height));
    cell.size = QSize(static_cast<int>(std::ceil(width)),
                      std::max(static_cast<int>(std::ceil(y)), static_cast<int>(least_height)));
    return cell.size;
}

// Only looks in the cache, so size() must have run for this cell before; otherwise the result is
// an empty size.
QSizeF CellTexts::exact_size(int row, int column) const {
    const auto it = cells_.constFind(key(row, column));
    return it == cells_.cend() ? QSizeF() : it->exact;
}

// The pointer belongs to the cache and is null before the first size() for the cell. A later
// size() with another text or font replaces the layout, so callers shouldn't keep it.
QTextLayout* CellTexts::layout(int row, int column) const {
    const auto it = cells_.constFind(key(row, column));
    return it == cells_.cend() ? nullptr : it->layout.get();
}

// Paints the ground, then the text, then the border, so the border stays whole where a text runs
// over. The gap is left untouched, and an invalid background or a null layout skips its step.
void paint_cell(QPainter* painter, const QRect& rect, const CellLook& look,
                const QColor& background, const QColor& text_colour, QTextLayout* layout,
                QSizeF text_size, Qt::Alignment alignment) {
    const QRect r = rect.marginsRemoved(look.gap);
    if (background.isValid())
        painter->fillRect(r, background);
    if (layout) {
        // Rounded to whole pixels, unless the look asks for the exact centre.
        const QRectF inner = r.marginsRemoved(frame_of(look));
        // With 7 pixels to spare the text starts at 3, or at 3.5 when centred exactly. If the text
        // is too large, the rounded form starts it at the edge, while the exact one lets it stick
        // out equally on both sides.
        const auto place = [&look](qreal room) {
            return look.exact_centre ? room / 2 : std::floor(std::max<qreal>(0, room) / 2);
        };
        qreal x = inner.left();
        if (alignment & Qt::AlignHCenter)
            x += place(inner.width() - text_size.width());
        else if (alignment & Qt::AlignRight)
            x += inner.width() - text_size.width();
        qreal y = inner.top();
        // Anything but AlignTop is centred vertically, AlignBottom included.
        if (!(alignment & Qt::AlignTop))
            y += place(inner.height() - text_size.height());
        painter->setPen(text_colour);
        layout->draw(painter, QPointF(x, y));
    }
    if (look.border.isValid()) {
        // Four filled lines: much cheaper for the raster engine than an outline.
        painter->fillRect(QRect(r.left(), r.top(), r.width(), BORDER), look.border);
        // bottom() and right() name the last pixel inside the rectangle, hence the + 1 for the
        // line's start.
        painter->fillRect(QRect(r.left(), r.bottom() - BORDER + 1, r.width(), BORDER), look.border);
        painter->fillRect(QRect(r.left(), r.top(), BORDER, r.height()), look.border);
        painter->fillRect(QRect(r.right() - BORDER + 1, r.top(), BORDER, r.height()), look.border);
    }
}

CellDelegate::CellDelegate(const CellLook& look, std::vector<CellColumn> columns, QObject* parent)
    : QStyledItemDelegate(parent), look_(look), columns_(std::move(columns)) {}

// Ignores a column outside the list and turns a negative width into 0, which means no wrapping.
void CellDelegate::set_wrap(int column, int wrap) {
    if (column >= 0 && column < static_cast<int>(columns_.size()))
        columns_[static_cast<std::size_t>(column)].wrap = std::max(0, wrap);
}

// The list may be shorter than the model's columns; the others get a default look. It is static
// because a reference to it is returned.
const CellColumn& CellDelegate::column(int c) const {
    static const CellColumn plain;
    return c >= 0 && c < static_cast<int>(columns_.size()) ? columns_[static_cast<std::size_t>(c)]
                                                           : plain;
}

// The model's font for a cell comes before the view's. Measuring and painting both ask here, so
// they agree on the font.
QFont CellDelegate::font_of(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant font = index.data(Qt::FontRole);
    return font.isValid() ? font.value<QFont>() : option.font;
}

// A negative role means that the look doesn't use the feature; a cell without a value for the role
// has no italics either.
int CellDelegate::italic_from(const QModelIndex& index) const {
    if (look_.italic_from_role < 0)
        return -1;
    const QVariant from = index.data(look_.italic_from_role);
    return from.isValid() ? from.toInt() : -1;
}

// 0 leaves the layout's default tab distance in place, and a cell without a value gives 0 too.
int CellDelegate::tab_stop(const QModelIndex& index) const {
    return look_.tab_stop_role < 0 ? 0 : index.data(look_.tab_stop_role).toInt();
}

// The model's alignment replaces the column's as a whole; the two are not combined.
Qt::Alignment CellDelegate::alignment(const QModelIndex& index) const {
    const QVariant own = index.data(Qt::TextAlignmentRole);
    return own.isValid() ? Qt::Alignment(own.toInt()) : column(index.column()).alignment;
}

QSize CellDelegate::text_size(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return texts_.size(index.row(), index.column(), index.data(Qt::DisplayRole).toString(),
                       font_of(option, index), column(index.column()), italic_from(index),
                       tab_stop(index));
}

void CellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
    editor->setGeometry(option.rect);  // the whole cell, as a widget in a grid
}

// The hint depends on the column's wrap width and not on the width the column has now, so resizing
// a column by itself doesn't change its rows' heights.
QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return cell_size(look_, text_size(option, index));
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // A cell that holds a widget (a button) is the widget's alone, on the view's ground (over
    // whatever the style drew for a selected row).
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        view && view->indexWidget(index)) {
        painter->fillRect(option.rect, option.palette.color(QPalette::Base));
        return;
    }
    // This has to come before the layout is fetched below: it creates or renews the cache entry
    // that layout() and exact_size() read.
    const QSize text = text_size(option, index);
    QColor background = look_.background;
    if (const QVariant own = index.data(Qt::BackgroundRole); own.isValid())
        background = own.value<QColor>();
    // A selected cell's colour wins over the model's own background, but only if the look names
    // one.
    if ((option.state & QStyle::State_Selected) && look_.selected_background.isValid())
        background = look_.selected_background;
    QColor text_colour = look_.text;
    if (const QVariant own = index.data(Qt::ForegroundRole); own.isValid())
        text_colour = own.value<QColor>();
    paint_cell(painter, option.rect, look_, background, text_colour,
               texts_.layout(index.row(), index.column()),
               look_.exact_centre ? texts_.exact_size(index.row(), index.column()) : QSizeF(text),
               alignment(index));
}

CellHeader::CellHeader(Qt::Orientation orientation, const CellLook& look,
                       std::vector<CellColumn> sections, QWidget* parent)
    : QHeaderView(orientation, parent), look_(look), sections_(std::move(sections)) {
    setHighlightSections(false);
    setSectionsClickable(false);
    // Without this the style's minimum could keep a section wider than its contents.
    setMinimumSectionSize(0);
}

void CellHeader::set_wrap(int section, int wrap) {
    if (section >= 0 && section < static_cast<int>(sections_.size()))
        sections_[static_cast<std::size_t>(section)].wrap = std::max(0, wrap);
}

const CellColumn& CellHeader::section_look(int section) const {
    static const CellColumn plain;
    return section >= 0 && section < static_cast<int>(sections_.size())
               ? sections_[static_cast<std::size_t>(section)]
               : plain;
}

QString CellHeader::text_of(int section) const {
    return model() ? model()->headerData(section, orientation(), Qt::DisplayRole).toString()
                   : QString();
}

// Header texts are cached under row 0 with the section as column, for either orientation. The font
// is the header widget's own; a font from the model is not asked for.
QSize CellHeader::sectionSizeFromContents(int logical_index) const {
    const QSize text = texts_.size(0, logical_index, text_of(logical_index), font(),
                                   section_look(logical_index), -1);
    return cell_size(look_, text);
}

void CellHeader::paintSection(QPainter* painter, const QRect& rect, int logical_index) const {
    const CellColumn& section = section_look(logical_index);
    // Measuring again here is cheap while nothing changed and makes sure that the layout drawn
    // next fits the current text.
    const QSize text = texts_.size(0, logical_index, text_of(logical_index), font(), section, -1);
    paint_cell(painter, rect, look_, look_.background, look_.text, texts_.layout(0, logical_index),
               look_.exact_centre ? texts_.exact_size(0, logical_index) : QSizeF(text),
               section.alignment);
}

// The delegate draws the borders, so the view's grid is off. Scrolling goes by pixels, which is
// also the unit of the single steps set below.
CellTable::CellTable(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next widget instead of walking through the cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // A line of the wheel or a scroll bar's arrow moves 20 px, as in the portal's scroll areas
    // (the view would otherwise step by its height over the number of rows).
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

// Sets a row to the height of its tallest visible cell, counting both the delegate's hint and that
// of a widget set on the cell. The model must be there; the callers check it.
void CellTable::fit_row(int row, QStyleOptionViewItem& option) {
    int height = 0;
    const int columns = model()->columnCount(rootIndex());
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c))
            continue;
        const QModelIndex index = model()->index(row, c, rootIndex());
        // CellDelegate doesn't use this width, but another delegate set on a column may work out
        // its height from it.
        option.rect.setWidth(columnWidth(c));
        height = std::max(height, itemDelegateForIndex(index)->sizeHint(option, index).height());
        if (const QWidget* widget = indexWidget(index))
            height = std::max(height, widget->sizeHint().height());
    }
    // Resizing only on a real change spares the view a new layout for rows that already fit.
    if (verticalHeader()->sectionSize(row) != height)
        verticalHeader()->resizeSection(row, height);
}

void CellTable::fit_rows() {
    if (!model())
        return;
    // The new pass number makes a timer from an earlier fit stale, and the next line drops a rest
    // that has not been handed to a timer yet.
    ++fitting_;
    rest_from_ = -1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int r = 0; r < model()->rowCount(rootIndex()); ++r)
        fit_row(r, option);
}

void CellTable::fit_rows_in_view_first() {
    if (!model())
        return;
    ++fitting_;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int count = model()->rowCount(rootIndex());
    int row = 0;
    // Counts from the first row, whatever the scroll position. With a viewport of 300 and rows of
    // 40, eight rows are fitted, as seven reach only 280.
    for (int y = 0; row < count && y <= viewport()->height(); ++row) {
        fit_row(row, option);
        y += rowHeight(row);
    }
    if (row >= count)
        return;
    // The rest once the rows in view are painted: a zero-delay timer started now would run
    // before the window's paint, which waits for the window system's next frame.
    rest_from_ = row;
    // The rest is started from paintEvent(), so a paint must be sure to come even if no height
    // changed.
    viewport()->update();
}

// Does nothing if another fit has begun since the timer was set. The row count is read anew,
// because the model may have changed in between.
void CellTable::fit_rest_of_rows(int pass, int row) {
    if (pass != fitting_ || !model())
        return;
    QStyleOptionViewItem rest;
    initViewItemOption(&rest);
    for (int r = row; r < model()->rowCount(rootIndex()); ++r)
        fit_row(r, rest);
}

void CellTable::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (rest_from_ < 0)
        return;
    // After this paint the picture goes to the screen; then the event loop is free again.
    QTimer::singleShot(0, this, [this, pass = fitting_, row = std::exchange(rest_from_, -1)] {
        fit_rest_of_rows(pass, row);
    });
}

// Makes the column as wide as its widest cell, cell widget or header; a hidden header doesn't
// count.
void CellTable::fit_column(int column) {
    if (!model())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sectionSizeHint(column);
    const int count = model()->rowCount(rootIndex());
    // Each distinct text (in its font) is measured once: a column of letters or statuses
    // repeats a few texts down hundreds of rows.
    QSet<QString> measured;
    for (int r = 0; r < count; ++r) {
        const QModelIndex index = model()->index(r, column, rootIndex());
        const QVariant font = index.data(Qt::FontRole);
        // The null character keeps text and font apart, so that two different pairs can't run
        // together into the same key.
        const QString key = index.data(Qt::DisplayRole).toString() + QChar(0) +
                            (font.isValid() ? font.value<QFont>().toString() : QString());
        // A cell with a widget is measured even if its text is known, since the widget's width has
        // nothing to do with the text.
        if (measured.contains(key) && !indexWidget(index))
            continue;
        measured.insert(key);
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
        if (const QWidget* widget = indexWidget(index))
            width = std::max(width, widget->sizeHint().width());
    }
    horizontalHeader()->resizeSection(column, width);
}

void CellTable::fit_columns() {
    for (int c = 0; model() && c < model()->columnCount(rootIndex()); ++c)
        fit_column(c);
}

// The height that shows all rows without scrolling, from the row heights as they are now, so the
// rows should be fitted first. A horizontal scroll bar is not counted.
int CellTable::content_height() const {
    return (horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height()) +
           verticalHeader()->length();
}

void CellTable::keyPressEvent(QKeyEvent* event) {
    // The flag is up only while the base class handles the key, and currentChanged() runs inside
    // that call; a click or a change from code finds it down.
    moved_by_key_ = true;
    QTableView::keyPressEvent(event);
    moved_by_key_ = false;
}

QModelIndex CellTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    // Home and End go to the first and last row in the current column, where Qt would move within
    // the row. With no current cell the column is 0, and an empty table falls through to Qt.
    if ((action == MoveHome || action == MoveEnd) && rows > 0) {
        const int column = current.isValid() ? current.column() : 0;
        return model()->index(action == MoveHome ? 0 : rows - 1, column, rootIndex());
    }
    return QTableView::moveCursor(action, modifiers);
}

void CellTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The base class goes first, so its own scrolling can't undo the position set below. A move
    // sideways within a row doesn't scroll to the top.
    QTableView::currentChanged(current, previous);
    // A row reached by key comes to the top, so that each key press moves what is shown.
    if (moved_by_key_ && current.isValid() && current.row() != previous.row())
        scrollTo(current, QAbstractItemView::PositionAtTop);
}

}  // namespace quelvo
