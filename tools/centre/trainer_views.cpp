/*
 * Builds the trainer's two views, a cohort table with a trend chart and the item analysis of a
 * subject, and fills them from the centre server. Each reload runs its server queries first and
 * replaces the kept rows and the table only when they have succeeded, so after a failure the old
 * table stays and the status line gives the reason. Rows sit in an item model behind a sorting
 * proxy. Making a row current, by a click or by code after a fill, updates the chart or the
 * question text. Exports are built from the kept rows without querying the answers again.
 */
#include "trainer_views.h"

#include "bank/bank_loader.h"
#include "bank/catalogue.h"
#include "centre/server_connection.h"
#include "paths/path_utils.h"
#include "portal/theme.h"
#include "trainer/item_query.h"
#include "widgets/line_chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvo {
namespace {

const QColor PASS_BG(0xc8, 0xe6, 0xc9), FAIL_BG(0xff, 0xcd, 0xd2);
// The role of the hidden sort key. It is one above Qt::UserRole because the items table keeps an
// index under Qt::UserRole itself.
constexpr int SORT_ROLE = Qt::UserRole + 1;

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(BASE_FONT());
    return b;
}

// Without a sort key the cell sorts by its own text. The item has no owner until it is put in a
// row and appended to a model, which then deletes it.
QStandardItem* cell(const QString& text, const QVariant& sort_key = {}) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(sort_key.isValid() ? sort_key : QVariant(text), SORT_ROLE);
    return item;
}

// Sorts by the number, not by its text: as text "10" would come before "9".
QStandardItem* number_cell(double value, const QString& text) {
    QStandardItem* item = cell(text, value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A score with its verdict in words, so that pass and fail do not rest on colour alone.
QStandardItem* score_cell(int score) {
    QStandardItem* item =
        number_cell(score, QStringLiteral("%1 % %2").arg(score).arg(
                               passed(score) ? QStringLiteral("pass") : QStringLiteral("fail")));
    item->setBackground(passed(score) ? PASS_BG : FAIL_BG);
    return item;
}

// Needs model and proxy to exist already and joins them to a new view. Setting the model also
// gives the view its selection model, so callers can connect to selectionModel() only after this
// returns.
QTableView* table_view(QStandardItemModel* model, QSortFilterProxyModel* sorted, const char* name,
                       QWidget* parent) {
    sorted->setSourceModel(model);
    // The proxy compares the keys stored by cell() and number_cell(), so dates and numbers sort by
    // value whatever format is shown.
    sorted->setSortRole(SORT_ROLE);
    auto* view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setModel(sorted);
    view->setSortingEnabled(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->sortByColumn(0, Qt::AscendingOrder);
    view->setFont(BASE_FONT());
    view->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: %1; }"
                                       " QHeaderView::section { background: %2; color: %3;"
                                       " padding: 4px; border: 1px solid #9e9e9e; }")
                            .arg(TABLE_ROW_EVEN.name(), TABLE_HEADER_BG.name(), TABLE_TEXT.name()));
    return view;
}

QLabel* status_label(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(BASE_FONT());
    label->setWordWrap(true);
    return label;
}

// Refills a filter box and keeps the user's choice if it is still offered. Index 0 is the "all"
// entry, which filter() reads as no restriction.
void fill_choices(QComboBox* box, const QString& all, const std::vector<QString>& values) {
    const QString kept = box->currentIndex() > 0 ? box->currentText() : QString();
    box->clear();
    box->addItem(all);
    for (const QString& v : values)
        box->addItem(v);
    const int at = box->findText(kept);
    // A choice that has gone gives -1 from findText and falls back to "all". For example, with PC
    // "A2" chosen and only "A1" returned, the box goes to index 0.
    box->setCurrentIndex(at > 0 ? at : 0);
}

// Gives an empty hash when the subject is not in the catalogue. Lookups with value() then return a
// default ItemText, whose empty question the view takes as the mark of a question missing from the
// bank.
QHash<QString, ItemText> bank_texts(const QString& subject) {
    for (const CatalogueRow& row : subject_catalogue()) {
        if (display_name(row) != subject)
            continue;
        BankLoader loader([] { return paths::assets_dir_candidates(); }, [](const QString&) {});
        return item_texts(loader.load_questions_by_filename(preferred_file_name(row)));
    }
    return {};
}

}  // namespace

// Only builds and connects the widgets; the table stays empty until refresh() is called. The
// database is held by reference and must outlive the view.
CohortView::CohortView(QSqlDatabase& server, SaveTable save, QWidget* parent)
    : QWidget(parent), server_(server), save_(std::move(save)) {
    auto* filters = new QHBoxLayout;
    from_on_ = new QCheckBox(QStringLiteral("From"), this);
    from_on_->setObjectName(QStringLiteral("cohort_from_on"));
    from_ = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    from_->setObjectName(QStringLiteral("cohort_from"));
    to_on_ = new QCheckBox(QStringLiteral("To"), this);
    to_on_->setObjectName(QStringLiteral("cohort_to_on"));
    to_ = new QDateEdit(QDate::currentDate(), this);
    to_->setObjectName(QStringLiteral("cohort_to"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Matches the unchecked boxes at the start; from then on the toggled connections keep each
        // date field enabled exactly while its box is checked.
        d->setEnabled(false);
    }
    from_->setAccessibleName(QStringLiteral("From date"));
    to_->setAccessibleName(QStringLiteral("To date"));
    connect(from_on_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(to_on_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    exam_ = new QComboBox(this);
    exam_->setObjectName(QStringLiteral("cohort_exam"));
    exam_->setAccessibleName(QStringLiteral("Exam"));
    pc_ = new QComboBox(this);
    pc_->setObjectName(QStringLiteral("cohort_pc"));
    pc_->setAccessibleName(QStringLiteral("PC"));
    QPushButton* apply = button(QStringLiteral("Apply"), "cohort_apply", this);
    QPushButton* csv = button(QStringLiteral("Export CSV…"), "cohort_export_csv", this);
    QPushButton* pdf = button(QStringLiteral("Export PDF…"), "cohort_export_pdf", this);
    for (QWidget* w : std::initializer_list<QWidget*>{from_on_, from_, to_on_, to_, exam_, pc_})
        w->setFont(BASE_FONT());
    filters->addWidget(from_on_);
    filters->addWidget(from_);
    filters->addWidget(to_on_);
    filters->addWidget(to_);
    filters->addWidget(exam_, 1);
    filters->addWidget(pc_, 1);
    filters->addWidget(apply);
    filters->addStretch();
    filters->addWidget(csv);
    filters->addWidget(pdf);

    model_ = new QStandardItemModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    table_ = table_view(model_, sorted_, "cohort_table", this);
    table_->setAccessibleName(QStringLiteral("Cohort"));

    chart_ = new LineChart(this);
    chart_->setObjectName(QStringLiteral("cohort_trend"));
    chart_->setFont(BASE_FONT());
    chart_->set_titles(QStringLiteral("Trend of the chosen student"), QStringLiteral("Date"),
                       QStringLiteral("Score (%)"));
    chart_->set_reference_value(PASS_PERCENT);
    chart_->setMinimumSize(380, 260);
    chart_->setAccessibleName(QStringLiteral("Trend of the chosen student"));
    key_ = status_label("cohort_trend_key", this);
    weakest_ = status_label("cohort_weakest", this);
    weakest_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    status_ = status_label("cohort_status", this);

    auto* side = new QWidget(this);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 0, 0);
    side_layout->addWidget(chart_, 3);
    side_layout->addWidget(key_);
    side_layout->addWidget(weakest_, 1);
    auto* split = new QSplitter(this);
    split->addWidget(table_);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({860, 400});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addWidget(status_);

    connect(apply, &QPushButton::clicked, this, [this] { refresh(); });
    // Follows the current row, not the selection, so it also fires for the arrow keys and for the
    // selectRow(0) in refresh().
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { _show_trend(); });
    connect(csv, &QPushButton::clicked, this, [this] {
        const ExportTable t = cohort_table(rows_, filter());
        // The cohort looks the same in both formats, so one table serves as both forms and the
        // last argument picks the format.
        save_(this, t, t, false);
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        const ExportTable t = cohort_table(rows_, filter());
        save_(this, t, t, true);
    });
}

// Reads the widgets as they stand now. An unchecked date or a box at index 0 leaves its field at
// the default, meaning no restriction.
CohortFilter CohortView::filter() const {
    CohortFilter f;
    if (from_on_->isChecked())
        f.from = from_->date();
    if (to_on_->isChecked())
        f.to = to_->date();
    if (exam_->currentIndex() > 0)
        f.exam_key = exam_->currentText();
    if (pc_->currentIndex() > 0)
        f.pc = pc_->currentText();
    return f;
}

// Each query runs only if the one before it succeeded, so why holds the reason of the first
// failure and a single test of weakest covers all four.
bool CohortView::refresh() {
    QString why;
    const auto exams = server_exam_keys(server_, &why);
    const auto pcs = exams ? server_pcs(server_, &why) : std::nullopt;
    if (pcs) {
        fill_choices(exam_, QStringLiteral("All exams"), *exams);
        fill_choices(pc_, QStringLiteral("All PCs"), *pcs);
    }
    // Read after the boxes are refilled, because a choice that is no longer offered has just gone
    // back to "all" and the queries must use what the boxes now show.
    const CohortFilter f = filter();
    const auto rows = pcs ? cohort_rows(server_, f, &why) : std::nullopt;
    const auto weakest = rows ? weakest_subjects(server_, f, 5, &why) : std::nullopt;
    if (!weakest) {
        status_->setText(QStringLiteral("The cohort cannot be read: ") + one_line(why));
        return false;
    }
    // From here on nothing can fail, so rows_, the table and the labels change together.
    rows_ = *rows;
    // clear() drops the headers along with the rows, so they are set again on every fill.
    model_->clear();
    model_->setHorizontalHeaderLabels({QStringLiteral("Student"), QStringLiteral("Exam"),
                                       QStringLiteral("Attempts"), QStringLiteral("Best"),
                                       QStringLiteral("Last"), QStringLiteral("Last taken")});
    // A student has a row for each exam, so names are collected in a set: one student with two
    // exams counts as 1 student and 2 rows in the status line.
    QSet<QString> students;
    for (const CohortRow& r : rows_) {
        students.insert(r.student);
        model_->appendRow(
            {cell(r.student), cell(r.exam_key),
             number_cell(r.attempts, QString::number(r.attempts)), score_cell(r.best),
             score_cell(r.last),
             cell(r.last_taken.toString(QStringLiteral("yyyy-MM-dd HH:mm")), r.last_taken)});
    }
    table_->resizeColumnsToContents();
    QStringList weak{QStringLiteral("<b>Weakest subjects of the cohort</b>")};
    // The label shows HTML, so the subject is escaped. share() is a fraction: 0.426 is shown as 43
    // %.
    for (const SubjectShare& s : *weakest)
        weak << QStringLiteral("%1 — %2 % right of %3 answers")
                    .arg(s.subject.toHtmlEscaped())
                    .arg(qRound(100 * s.share()))
                    .arg(s.answered);
    if (weakest->empty())
        weak << QStringLiteral("No answers in this selection");
    weakest_->setText(weak.join(QStringLiteral("<br>")));
    status_->setText(QStringLiteral("%1 students, %2 rows · %3")
                         .arg(students.size())
                         .arg(rows_.size())
                         .arg(filter_text(f)));
    // Empties the chart first, so that a selection without rows does not keep the old lines. With
    // rows, selecting the first one makes it current and _show_trend() draws its student.
    chart_->set_series({});
    if (!rows_.empty())
        table_->selectRow(0);
    return true;
}

// Draws one line for each exam of the current row's student, with one query per exam. It does
// nothing when no row is current.
void CohortView::_show_trend() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid())
        return;
    // Asks the proxy, because after sorting a view row is not an index into rows_. Column 0 holds
    // the student, whichever cell was clicked.
    const QString student = sorted_->index(current.row(), 0).data().toString();
    std::vector<LineChart::Series> series;
    QString why;
    for (const CohortRow& r : rows_) {
        if (r.student != student)
            continue;
        const auto points = student_trend(server_, student, r.exam_key, filter(), &why);
        if (!points)
            break;
        LineChart::Series line;
        line.name = r.exam_key;
        for (const TrendPoint& p : *points)
            line.points.push_back({p.taken, double(p.score_percent)});
        series.push_back(std::move(line));
    }
    chart_->set_titles(QStringLiteral("Trend of ") + student, QStringLiteral("Date"),
                       QStringLiteral("Score (%)"));
    chart_->set_series(std::move(series));
    // The chart's key: each exam's name beside a swatch of its line.
    QStringList key;
    // Runs after set_series and takes names and colours from the chart itself, so the swatches
    // match the drawn lines.
    for (const LineChart::Series& line : chart_->series())
        key << QStringLiteral(
                   "<span style=\"white-space:nowrap\"><span style=\"color:%1\">"
                   "■</span> %2</span>")
                   .arg(chart_->colour_of(line.name).name(), line.name.toHtmlEscaped());
    key_->setText(key.join(QStringLiteral("&nbsp;&nbsp; ")));
}

// Starts with an empty subject box and table: refresh_subjects() fills the box and show_subject()
// the table. The database is held by reference and must outlive the view.
ItemsView::ItemsView(QSqlDatabase& server, SaveTable save, QWidget* parent)
    : QWidget(parent), server_(server), save_(std::move(save)) {
    auto* bar = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Subject"), this);
    label->setFont(BASE_FONT());
    subject_ = new QComboBox(this);
    subject_->setObjectName(QStringLiteral("items_subject"));
    subject_->setFont(BASE_FONT());
    label->setBuddy(subject_);
    QPushButton* show = button(QStringLiteral("Show"), "items_show", this);
    QPushButton* csv = button(QStringLiteral("Export CSV…"), "items_export_csv", this);
    QPushButton* pdf = button(QStringLiteral("Export PDF…"), "items_export_pdf", this);
    bar->addWidget(label);
    bar->addWidget(subject_, 1);
    bar->addWidget(show);
    bar->addStretch();
    bar->addWidget(csv);
    bar->addWidget(pdf);

    model_ = new QStandardItemModel(this);
    sorted_ = new QSortFilterProxyModel(this);
    table_ = table_view(model_, sorted_, "items_table", this);
    table_->setAccessibleName(QStringLiteral("Item analysis"));
    table_->setWordWrap(false);
    question_ = status_label("items_question", this);
    question_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    question_->setMinimumHeight(120);
    question_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    question_->setStyleSheet(
        QStringLiteral("QLabel { background: %1; padding: 8px; }").arg(TABLE_SCREEN_BG.name()));
    status_ = status_label("items_status", this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(table_, 1);
    layout->addWidget(question_);
    layout->addWidget(status_);

    connect(show, &QPushButton::clicked, this, [this] { show_subject(subject_->currentText()); });
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { _show_question(); });
    // Builds both forms each time, since save_ takes both and the flag picks one. The subject is
    // shown_subject_, not the box's text, because the box may have been changed since the table
    // was filled.
    auto export_table = [this](bool as_pdf) {
        save_(this, items_table(shown_subject_, items_, texts_, ItemsForm::csv),
              items_table(shown_subject_, items_, texts_, ItemsForm::pdf), as_pdf);
    };
    connect(csv, &QPushButton::clicked, this, [export_table] { export_table(false); });
    connect(pdf, &QPushButton::clicked, this, [export_table] { export_table(true); });
}

// Refills the box only; the table keeps the subject shown before. The previous choice is restored
// if it is still listed, otherwise the first subject is chosen.
bool ItemsView::refresh_subjects() {
    QString why;
    const auto subjects = server_subjects(server_, &why);
    if (!subjects) {
        status_->setText(QStringLiteral("The subjects cannot be read: ") + one_line(why));
        return false;
    }
    const QString kept = subject_->currentText();
    subject_->clear();
    for (const QString& s : *subjects)
        subject_->addItem(s);
    const int at = subject_->findText(kept);
    subject_->setCurrentIndex(at >= 0 ? at : 0);
    if (subjects->empty())
        status_->setText(QStringLiteral("No answers on the server yet"));
    return true;
}

bool ItemsView::show_subject(const QString& subject) {
    QString why;
    const auto tallies = server_item_tallies(server_, subject, &why);
    if (!tallies) {
        status_->setText(QStringLiteral("The answers cannot be read: ") + one_line(why));
        return false;
    }
    // Set only after the tallies have arrived, so that after a failure the subject, texts and
    // figures still belong to the table on screen and to its export.
    shown_subject_ = subject;
    texts_ = bank_texts(subject);
    items_.clear();
    for (const ItemTally& t : *tallies)
        items_.push_back(item_figures(t));
    model_->clear();
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("Question"), QStringLiteral("Key"), QStringLiteral("Answers"),
         QStringLiteral("Facility"), QStringLiteral("Point-biserial"),
         QStringLiteral("Upper–lower 27 %"), QStringLiteral("Flags"), QStringLiteral("A"),
         QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
         QStringLiteral("No answer")});
    int flagged = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ItemFigures& f = items_[i];
        // A question that is not in the bank gets an empty ItemText; its row then shows the item's
        // identifier and keeps its figures.
        const ItemText text = texts_.value(QString::fromStdString(f.item));
        QStandardItem* question =
            cell(text.question.isEmpty()
                     ? QStringLiteral("(not in this bank) ") + QString::fromStdString(f.item)
                     : text.question);
        // Keeps the position in items_ with the row, because sorting moves rows; _show_question()
        // reads it back.
        question->setData(static_cast<int>(i), Qt::UserRole);
        question->setToolTip(text.question);
        QList<QStandardItem*> row{
            question,
            cell(QString(QChar(u'A' + f.key))),
            number_cell(double(f.answers), QString::number(f.answers)),
            number_cell(f.facility, QString::number(f.facility, 'f', 2)),
            number_cell(f.point_biserial.value_or(-2), figure_text(f.point_biserial)),
            number_cell(f.upper_lower.value_or(-2), figure_text(f.upper_lower))};
        const QString reasons = QString::fromUtf8(flag_reasons(f.flags).c_str());
        QStandardItem* flags = cell(reasons);
        flags->setToolTip(reasons);
        // Only the first flag is tested: a question whose first flag is few_answers shows its
        // reasons but is neither red nor counted as flagged.
        if (!f.flags.empty() && f.flags.front() != ItemFlag::few_answers) {
            flags->setForeground(ALERT_RED);
            ++flagged;
        }
        row << flags;
        // Adds one cell per share, which must match the four headers A to D; the share without an
        // answer comes last.
        for (double s : f.shares)
            row << number_cell(s, QString::number(s, 'f', 2));
        row << number_cell(f.no_answer_share, QString::number(f.no_answer_share, 'f', 2));
        model_->appendRow(row);
    }
    table_->resizeColumnsToContents();
    // A long question text would take the whole width, so its column is capped at 360 pixels,
    // while Flags, column 6, gets at least 240. Full texts remain in the tooltips.
    table_->setColumnWidth(0, std::min(table_->columnWidth(0), 360));
    table_->setColumnWidth(6, std::max(table_->columnWidth(6), 240));
    status_->setText(QStringLiteral("%1: %2 questions, %3 flagged")
                         .arg(subject)
                         .arg(items_.size())
                         .arg(flagged));
    // Clears the old question for the case of no rows; otherwise selecting the first row fills the
    // label through _show_question().
    question_->clear();
    if (!items_.empty())
        table_->selectRow(0);
    return true;
}

// Shows the current row's question with its four options, using the kept figures and texts without
// a new query.
void ItemsView::_show_question() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid())
        return;
    const int i = sorted_->index(current.row(), 0).data(Qt::UserRole).toInt();
    // Guards the index read from the cell before it is used on items_.
    if (i < 0 || i >= static_cast<int>(items_.size()))
        return;
    const ItemFigures& f = items_[i];
    const ItemText text = texts_.value(QString::fromStdString(f.item));
    QStringList lines{QStringLiteral("<b>%1</b>")
                          .arg(text.question.isEmpty()
                                   ? QStringLiteral("This question is not in the bank of this "
                                                    "installation.")
                                   : text.question.toHtmlEscaped())};
    // Options and shares are both indexed 0 to 3 for A to D. With key 1 and a share of 0.62,
    // option B is shown in bold as chosen by 62 % and marked as the key.
    for (int o = 0; o < 4; ++o) {
        QString option = QStringLiteral("%1. %2 — chosen by %3 %")
                             .arg(QChar(u'A' + o))
                             .arg(text.options[o].toHtmlEscaped())
                             .arg(qRound(100 * f.shares[o]));
        if (o == f.key)
            option += QStringLiteral(" (key)");
        lines << (o == f.key ? QStringLiteral("<b>") + option + QStringLiteral("</b>") : option);
    }
    question_->setText(lines.join(QStringLiteral("<br>")));
}

}  // namespace quelvo
