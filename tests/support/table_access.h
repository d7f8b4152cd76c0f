#pragma once

// What a screen reader finds in a table view: its texts row by row, and the table and cell
// interfaces of Qt's accessibility layer.

#include <QAccessible>
#include <QStringList>
#include <QTableView>

#include <vector>

namespace quelvo::testing {

// The texts of a table, row by row: the column headings first.
inline std::vector<QStringList> table_texts(const QTableView* view) {
    std::vector<QStringList> rows;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return rows;
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c)
        headings << model->headerData(c, Qt::Horizontal).toString();
    rows.push_back(headings);
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        rows.push_back(row);
    }
    return rows;
}

// A cell as a screen reader reads it: "<column heading> | <row heading> | <cell text>", from
// the accessible table's cell and header interfaces.
inline QString spoken_cell(QTableView* view, int row, int column) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(row, column) : nullptr;
    QAccessibleTableCellInterface* place = cell ? cell->tableCellInterface() : nullptr;
    if (!place)
        return QStringLiteral("<no cell>");
    const auto first_text = [](const QList<QAccessibleInterface*>& headers) {
        return headers.isEmpty() ? QString() : headers.first()->text(QAccessible::Name);
    };
    return first_text(place->columnHeaderCells()) + QStringLiteral(" | ") +
           first_text(place->rowHeaderCells()) + QStringLiteral(" | ") +
           cell->text(QAccessible::Name);
}

// The cell a screen reader is told has the focus in `view` (Qt's item views announce their
// current cell while they have the keyboard focus), or "" when the view is not its window's
// focus widget.
inline QString focused_cell_text(QTableView* view) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    const bool focused = view->window()->focusWidget() == view;
    QAccessibleInterface* cell = table && focused ? table->focusChild() : nullptr;
    return cell ? cell->text(QAccessible::Name) : QString();
}

}  // namespace quelvo::testing
