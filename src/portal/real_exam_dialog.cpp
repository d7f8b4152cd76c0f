// The REAL EXAM selection window: its widgets and its key handling.

#include "portal/real_exam_dialog.h"

#include "portal/student_portal.h"
#include "widgets/flat_button.h"
#include "widgets/label_metrics.h"
#include "widgets/widget_colours.h"
#include "widgets/wrapping_check_box.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace quelvo {

namespace {

// The column's layout is a QVBoxLayout with the heading as its first row. add_search_row() and
// both column methods cast to that type without a check, so another kind of layout here would
// break them.
QFrame* make_column(QWidget* parent, const char* name, const QString& colour,
                    const QString& heading) {
    auto* column = new QFrame(parent);
    column->setObjectName(QString::fromLatin1(name));
    column->setFrameStyle(QFrame::Box | QFrame::Sunken);  // a 1 px groove
    column->setLineWidth(1);
    fill_background(column, colour);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* title = new QLabel(heading, column);
    title->setFont(BASE_FONT_BOLD());
    layout->addWidget(title, 0, Qt::AlignLeft);
    return column;
}

// The row goes below whatever the column already holds, so it has to be added before the list it
// belongs to. The field is returned for the caller to keep; the column owns it.
QLineEdit* add_search_row(QFrame* column, const char* name) {
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Search:"), column);
    label->setFont(BASE_FONT());
    auto* entry = new QLineEdit(column);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setAccessibleName(QStringLiteral("Search:"));
    // Wide enough for 20 characters in the field's own font, plus 8 px. The stretch added below
    // takes up the rest of the row.
    entry->setFixedWidth(char_width(entry->font(), 20) + 8);
    label->setBuddy(entry);
    row->addWidget(label);
    row->addWidget(entry);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(column->layout())->addLayout(row);
    return entry;
}

}  // namespace

// professional_ is set before the body runs because _profession_column() fills its list from it,
// while the general names are passed straight on. The description, the columns and the buttons are
// stacked in the order of the calls.
RealExamDialog::RealExamDialog(QWidget* owner, const QStringList& general,
                               const QStringList& professional)
    : QDialog(owner), professional_(professional) {
    setObjectName(QStringLiteral("real_exam_dialog"));
    setWindowTitle(QStringLiteral("REAL EXAM \u2013 Subject Selection"));
    // The dialog deletes itself when it closes, so it must be created with new, and a pointer kept
    // to it elsewhere dangles afterwards unless it is a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 0);
    outer->setSpacing(0);
    _add_description(outer);

    // The body: two columns of equal share.
    auto* body = new QHBoxLayout();
    body->setSpacing(10);
    body->setContentsMargins(0, 10, 0, 10);  // with the outer side margins: 10 px all round
    outer->addLayout(body, 1);
    body->addWidget(_general_column(general), 1);
    body->addWidget(_profession_column(), 1);

    _add_buttons(outer);
}

// The figures are only words on a label: changing them here does not change how the exam is put
// together or timed.
void RealExamDialog::_add_description(QVBoxLayout* outer) {
    auto* description = new QLabel(
        QStringLiteral("Select exactly FOUR (4) General Subjects and ONE (1) Professional "
                       "Subject.\nThe REAL EXAM will mix 40 questions from your 4 General "
                       "Subjects and 30 questions from your Profession.\nDuration: 45 minutes."),
        this);
    description->setObjectName(QStringLiteral("real_exam_description"));
    description->setFont(BASE_FONT());
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wrap_label_at(description, 850);
    outer->addWidget(description, 0, Qt::AlignHCenter);
    outer->addSpacing(10);
}

// The General subjects: the search field, how many are ticked, and a check box per subject in
// a scrolling column.
QFrame* RealExamDialog::_general_column(const QStringList& general) {
    auto* left = make_column(this, "real_exam_general_column", QStringLiteral("#e6f7ff"),
                             QStringLiteral("General Subjects (Select 4):"));
    auto* left_layout = static_cast<QVBoxLayout*>(left->layout());
    general_search_ = add_search_row(left, "real_exam_general_search");
    // How many are ticked, so that a fifth tick does not go unnoticed.
    general_count_ = new QLabel(left);
    general_count_->setObjectName(QStringLiteral("real_exam_general_count"));
    general_count_->setFont(BASE_FONT());
    left_layout->addWidget(general_count_, 0, Qt::AlignLeft);
    auto* scroll = new QScrollArea(left);
    scroll->setObjectName(QStringLiteral("real_exam_general_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);  // the extent follows the column of check boxes
    // Nothing scrolls sideways, so long subject names have to wrap, which is why the boxes are
    // WrappingCheckBox. The vertical bar is there even when not needed, so the width left for the
    // names does not change with their number.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fill_background(scroll->viewport(), QStringLiteral("#e6f7ff"));
    // _general_boxes() ends by writing the count, so general_count_ must exist before this call;
    // otherwise the label would stay blank until the first tick. setWidget() also takes ownership
    // of the widget returned.
    scroll->setWidget(_general_boxes(general));
    left_layout->addWidget(scroll, 1);
    return left;
}

QWidget* RealExamDialog::_general_boxes(const QStringList& general) {
    // Made without a parent, as the scroll area adopts it.
    auto* boxes_widget = new QWidget();
    fill_background(boxes_widget, QStringLiteral("#e6f7ff"));
    general_column_ = new QVBoxLayout(boxes_widget);
    general_column_->setContentsMargins(4, 0, 4, 0);
    general_column_->setSpacing(4);
    // A short list stays together at the top instead of being spread over the height of the area.
    general_column_->setAlignment(Qt::AlignTop);
    for (const QString& name : general) {
        auto* box = new WrappingCheckBox(name, boxes_widget);
        box->setFont(BASE_FONT());
        general_column_->addWidget(box, 0, Qt::AlignLeft);
        // Name and box are kept side by side, in the order given, so that the ticked subjects can
        // be counted from the records.
        general_.push_back({name, box});
        connect(box, &QCheckBox::toggled, this, &RealExamDialog::_show_general_count);
    }
    // No box has been toggled yet, so the first text, "0 of 4 selected", has to be asked for.
    _show_general_count();
    return boxes_widget;
}

void RealExamDialog::_show_general_count() {
    if (!general_count_)
        return;
    // The ticks are counted afresh on each toggle rather than kept in a running number, so the
    // text cannot drift from the boxes.
    const auto ticked = std::count_if(general_.begin(), general_.end(),
                                      [](const GeneralRecord& r) { return r.ticked(); });
    // A fifth tick is not prevented here: the label then reads "5 of 4 selected" and changes
    // colour. Four or fewer keep the normal colour.
    general_count_->setText(QStringLiteral("%1 of 4 selected").arg(ticked));
    // Dark red (over 4.5:1 on the column) when there are too many.
    set_text_colour(general_count_,
                    ticked > 4 ? QColor(0xb7, 0x1c, 0x1c) : QColor(0x1f, 0x29, 0x37));
}

// The Professional subjects: the search field and a list to select one from.
QFrame* RealExamDialog::_profession_column() {
    auto* right = make_column(this, "real_exam_profession_column", QStringLiteral("#fff5e6"),
                              QStringLiteral("Professional Subjects (Select 1):"));
    prof_search_ = add_search_row(right, "real_exam_prof_search");
    prof_list_ = new QListWidget(right);
    prof_list_->setObjectName(QStringLiteral("real_exam_prof_list"));
    prof_list_->setFont(BASE_FONT());
    // The list itself holds the choice to one subject, so this column needs no count like the one
    // for the general subjects.
    prof_list_->setSelectionMode(QAbstractItemView::SingleSelection);
    prof_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    prof_list_->addItems(professional_);
    static_cast<QVBoxLayout*>(right->layout())->addWidget(prof_list_, 1);
    return right;
}

// "Start REAL EXAM" and "Cancel", centred.
void RealExamDialog::_add_buttons(QVBoxLayout* outer) {
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 10, 0, 10);
    buttons->setSpacing(20);
    buttons->addStretch(1);
    auto* start = new FlatButton(QStringLiteral("Start REAL EXAM"), this);
    // The local pointer keeps the FlatButton type, whose colour and ring setters are used below;
    // the member serves for the plain button calls.
    start_button_ = start;
    start_button_->setObjectName(QStringLiteral("start_real_exam_button"));
    start_button_->setFont(BASE_FONT_BOLD());
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter typed in a
    // search field would then press one of them. Both buttons turn this off.
    start_button_->setAutoDefault(false);
    const QColor green(0x22, 0x8b, 0x22);
    start->set_colours(green, Qt::white);
    start->set_ring(1, green, green);  // a 1 px edge that stays green while pressed
    start->set_pressed_colours(QColor(0x1b, 0x6e, 0x1b), QColor());
    start->set_flat_look(14, 5);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel_real_exam_button"));
    cancel->setFont(BASE_FONT());
    cancel->setAutoDefault(false);
    // reject() closes the dialog, which then deletes itself, so the ticks and the selection are
    // gone.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(start_button_);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    outer->addLayout(buttons);
}

// QDialog would close on Escape and lose the choices made so far. Here the key only leaves full
// screen, and in a normal window does nothing; accepting the event keeps it from going on to a
// parent. Other keys are handled as in any dialog.
void RealExamDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (isFullScreen())
            showNormal();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quelvo
