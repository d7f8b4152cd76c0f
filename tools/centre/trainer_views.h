#pragma once

// The two views of the trainer's window. Each reads the centre server when asked (Apply,
// Show), keeps what it shows as a table for the exports, and finds its widgets by name.

#include "trainer/cohort_query.h"
#include "trainer/table_export.h"
#include "trainer/trainer_tables.h"

#include <QSqlDatabase>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace quelvo {

class LineChart;

// Saving a table: asks where and writes it; replaced in tests.
using SaveTable = std::function<void(QWidget* parent, const ExportTable& csv_form,
                                     const ExportTable& pdf_form, bool pdf)>;

class CohortView : public QWidget {
    Q_OBJECT
  public:
    CohortView(QSqlDatabase& server, SaveTable save, QWidget* parent = nullptr);
    // Reads the filters' choices and the cohort; false (with the reason shown) on failure.
    bool refresh();
    CohortFilter filter() const;

  private:
    void _show_trend();
    QSqlDatabase& server_;
    SaveTable save_;
    QCheckBox *from_on_, *to_on_;
    QDateEdit *from_, *to_;
    QComboBox *exam_, *pc_;
    QStandardItemModel* model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
    LineChart* chart_;
    QLabel* key_;
    QLabel* weakest_;
    QLabel* status_;
    std::vector<CohortRow> rows_;
};

class ItemsView : public QWidget {
    Q_OBJECT
  public:
    ItemsView(QSqlDatabase& server, SaveTable save, QWidget* parent = nullptr);
    bool refresh_subjects();
    bool show_subject(const QString& subject);

  private:
    void _show_question();
    QSqlDatabase& server_;
    SaveTable save_;
    QComboBox* subject_;
    QStandardItemModel* model_;
    QSortFilterProxyModel* sorted_;
    QTableView* table_;
    QLabel* question_;
    QLabel* status_;
    QString shown_subject_;
    std::vector<ItemFigures> items_;
    QHash<QString, ItemText> texts_;
};

}  // namespace quelvo
