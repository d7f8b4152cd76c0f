// The subject selection screen: the portal's home, with one row per way to practise.

#include "portal/subject_selection_screen.h"
#include "exam/bank_text.h"
#include "exam/subject_lists.h"
#include "portal/student_portal.h"
#include "widgets/event_hook.h"
#include "widgets/fitting_scroll_area.h"
#include "widgets/label_metrics.h"
#include "widgets/widget_colours.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace quelvo {

namespace {

const QString PLACEHOLDER = QStringLiteral("Click to select subject");
constexpr int BORDER_THICKNESS = 10;

const QString INSTRUCTIONS = QStringLiteral(
    "QUELVO PRO Exam Portal provides four flexible ways to practice and prepare:\n"
    "\n"
    "1. General Subject \u2013 Practice any single General Subject (e.g. Current Affairs, Code of "
    "Conduct, Computer Knowledge, Psychometrics, Financial Regulations, Public Procurement, "
    "FCSSIP-25, CBN & Monetary Policy, FCTA & its Operations, Comprehensive Competency "
    "Framework, Public Service Rules, General Knowledge, etc.).\n"
    "\n"
    "2. My Profession \u2013 Practice your Professional Subject (e.g. Education Profession, "
    "Medical/Health Profession, Tourism Development, Arts & Culture, Lands, Housing & Urban "
    "Development, HRM/Admin, Engineering, Town Planning, Legal, Finance & Accounts, ICT, "
    "Planning Reseach and Statistics, Quantity Surveying, Nursing, etc.).\n"
    "\n"
    "3. Simulation Exam \u2013 100 mixed questions drawn ONLY from all General Subjects to "
    "simulate a general knowledge CBT.\n"
    "\n"
    "4. REAL EXAM \u2013 70 questions in 45 minutes: 40 questions distributed across FOUR "
    "selected General Subjects and 30 questions from ONE selected Professional Subject.\n"
    "\n"
    "Use the rows below to choose your subjects and click the button by the side of each "
    "option to begin.");

// Where a row is narrower than its controls' preferred widths (a small or scaled screen), the
// drop-down and the search field shrink to these many characters at the least.
constexpr int SHRUNK_COMBO_CHARS = 10;
constexpr int SHRUNK_SEARCH_CHARS = 6;

// A search field that asks for `preferred` pixels and makes do with `minimum`.
class PreferredWidthLineEdit : public QLineEdit {
  public:
    PreferredWidthLineEdit(int preferred, int minimum, QWidget* parent)
        : QLineEdit(parent), preferred_(preferred), minimum_(minimum) {}
    QSize sizeHint() const override { return {preferred_, QLineEdit::sizeHint().height()}; }
    QSize minimumSizeHint() const override {
        return {minimum_, QLineEdit::minimumSizeHint().height()};
    }

  private:
    int preferred_;
    int minimum_;
};

QLabel* row_text(QWidget* row, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, row);
    label->setFont(font);
    return label;
}

// A row's description: on one line where the row has the room, else wrapped onto two.
class RowDescription : public QLabel {
  public:
    RowDescription(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setFont(BASE_FONT());
        setWordWrap(true);
    }
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const int width = fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2;
        return {width, heightForWidth(width)};
    }
};

QLabel* row_description(QWidget* row, const QString& text) {
    return new RowDescription(text, row);
}

QPushButton* coloured_button(QWidget* parent, const QString& text, const QString& background,
                             const QString& pressed) {
    auto* button = new QPushButton(text, parent);
    button->setFont(BASE_FONT_BOLD());
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #ffffff; background: %1; border: 1px solid %1;"
                       " padding: 5px 12px; } QPushButton:pressed { background: %2; }")
            .arg(background, pressed));
    return button;
}

// Rebuilds a drop-down's entries after a Filter: an empty entry, then the matching subjects.
// The current text stays selected when it is still listed, else the empty entry is selected.
void refilter(QComboBox* combo, const QStringList& subjects, const QString& search_text) {
    const QString current = combo->currentText();
    QStringList entries{QString()};
    entries += filter_subjects(subjects, search_text);
    combo->clear();
    combo->addItems(entries);
    const int keep = entries.indexOf(current);
    combo->setCurrentIndex(keep >= 0 ? keep : 0);
}

// The row titles share one width, so that the drop-downs and texts after them line up.
int row_title_width() {
    int width = 0;
    for (const char* title : {"General Subject:", "My Profession:", "Simulation Exam:",
                              "GO TO REAL EXAM:", "My Progress:"})
        width = std::max(
            width, QFontMetrics(BASE_FONT_BOLD()).horizontalAdvance(QString::fromLatin1(title)));
    return width;
}

}  // namespace

struct SubjectSelectionScreen::SubjectRow {
    const char* name;
    const char* colour;
    const char* title;
    const char* combo_name;
    const char* search_name;
    QStringList QUELVO_PRO::*subjects;
    Command filter;
    const char* start;  // the start button's text and name, and what it starts
    const char* start_name;
    Command command;
};

struct SubjectSelectionScreen::OneStepRow {
    const char* name;
    const char* colour;
    const char* title;
    const char* description;
    const char* button;
    const char* background;  // the button's, and while it is pressed
    const char* pressed;
    const char* button_name;
    Command command;
};

// The dark band: BORDER_THICKNESS plus an inner margin of 20 px, in the frame's colour, around
// the content in the window's colour.
SubjectSelectionScreen::SubjectSelectionScreen(QUELVO_PRO& portal)
    : QWidget(&portal), portal_(portal), title_width_(row_title_width()) {
    setObjectName(QStringLiteral("subject_selection_screen"));
    auto* outer = new QVBoxLayout(this);
    const int band = BORDER_THICKNESS + 20;
    outer->setContentsMargins(band, band, band, band);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("subject_selection_content"));
    content_->setAccessibleName(QStringLiteral("Subject Selection"));
    fill_background(content_, QApplication::palette().color(QPalette::Window));
    outer->addWidget(content_);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    _add_top_bar();
    _add_instructions();
    // The rows: four ways to practise, then My Progress.
    column_->addSpacing(5);
    _add_subject_rows();
    _add_study_mode_box();
    _add_one_step_rows();
    column_->addStretch(1);
    portal_._add_centre_status(content_, column_);
}

// About and the walkthrough at the left, the close button at the right.
void SubjectSelectionScreen::_add_top_bar() {
    auto* top = new QHBoxLayout();
    top->setContentsMargins(5, 5, 5, 5);
    top->addWidget(_about_button(content_));
    top->addSpacing(10);
    top->addWidget(portal_._walkthrough_button(content_));
    top->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("\u2715"), content_);
    close->setObjectName(QStringLiteral("close_subject_selection_button"));
    close->setAccessibleName(QStringLiteral("Close"));
    QFont close_font(QStringLiteral("Segoe UI"), 10, QFont::Bold);
    close->setFont(close_font);
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral(
        "QPushButton { color: #ffffff; background: #c62828; border: none; padding: 3px; }"
        " QPushButton:pressed { background: #b71c1c; }"));
    close->setFixedWidth(char_width(close_font, 3) + 8);
    connect(close, &QPushButton::clicked, &portal_, &QUELVO_PRO::close_subject_selection);
    top->addWidget(close);
    column_->addLayout(top);
}

// The welcome and the instructions, with the help button beside them. They sit in a scroll
// area that is exactly as tall as they are whenever the window has room, and scrolls on a
// short or scaled screen, so no line is ever cut off and the rows below stay in view.
void SubjectSelectionScreen::_add_instructions() {
    auto* intro_scroll = new FittingScrollArea(content_);
    intro_scroll->setObjectName(QStringLiteral("instructions_scroll"));
    auto* intro_box = new QWidget(intro_scroll);
    fill_background(intro_scroll->viewport(), QApplication::palette().color(QPalette::Window));
    fill_background(intro_box, QApplication::palette().color(QPalette::Window));
    auto* intro = new QHBoxLayout(intro_box);
    intro->setContentsMargins(10, 0, 10, 10);
    intro->setSpacing(10);
    // Wrapped text: a name typed without spaces wraps too instead of widening the screen.
    auto* instructions =
        new QLabel(QStringLiteral("Welcome ") +
                       with_break_chances(cut_at_character(portal_.student_name, MAX_SHOWN_NAME)) +
                       QStringLiteral("\n\n") + INSTRUCTIONS,
                   intro_box);
    instructions->setObjectName(QStringLiteral("instructions_label"));
    instructions->setTextFormat(
        Qt::PlainText);  // names and bank texts shown as typed, never as markup
    instructions->setFont(BASE_FONT());
    instructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    instructions->setWordWrap(true);
    instructions->setTextInteractionFlags(Qt::NoTextInteraction);
    intro->addWidget(instructions, 1);
    auto* help = new QPushButton(QStringLiteral("?"), intro_box);
    help->setObjectName(QStringLiteral("exam_help_button"));
    help->setAccessibleName(QStringLiteral("Exam Portal Help"));
    help->setFont(BASE_FONT_BOLD());
    help->setFixedWidth(char_width(BASE_FONT_BOLD(), 3) + 12);
    connect(help, &QPushButton::clicked, &portal_, &QUELVO_PRO::show_exam_help);
    intro->addWidget(help);
    intro_scroll->setWidget(intro_box);
    column_->addWidget(intro_scroll);

    // Wrap width: max(600, content width - 40), first 600, then on every size change.
    QPointer<QLabel> instructions_ref = instructions;
    const auto rewrap = [content = content_, instructions_ref] {
        if (!instructions_ref)
            return;
        const int wrap = std::max(600, content->width() - 40);
        instructions_ref->setMaximumWidth(wrap);
        instructions_ref->setProperty("wrap_width", wrap);
    };
    instructions->setMaximumWidth(600);
    instructions->setProperty("wrap_width", 600);
    on_resize(content_, content_, rewrap);
}

std::pair<QFrame*, QHBoxLayout*> SubjectSelectionScreen::_add_row(const char* name,
                                                                  const char* colour,
                                                                  const QString& title) {
    auto* row = new QFrame(content_);
    row->setObjectName(QString::fromLatin1(name));
    row->setFrameStyle(QFrame::Box | QFrame::Sunken);  // a 1 px groove
    row->setLineWidth(1);
    fill_background(row, QColor(QString::fromLatin1(colour)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(1, 1, 8, 1);
    layout->setSpacing(5);
    auto* label = row_text(row, title, BASE_FONT_BOLD());
    label->setContentsMargins(8, 8, 8, 8);
    label->setMinimumWidth(title_width_ + 8 + 8 + 2);
    layout->addWidget(label);
    column_->addWidget(row);
    column_->addSpacing(3);
    return {row, layout};
}

void SubjectSelectionScreen::_add_subject_rows() {
    static const SubjectRow general{"general_row",
                                    "#e6f7ff",
                                    "General Subject:",
                                    "general_combobox",
                                    "general_search_var",
                                    &QUELVO_PRO::all_general_subjects,
                                    &QUELVO_PRO::filter_general_subjects,
                                    "Start General Subject",
                                    "start_general_button",
                                    &QUELVO_PRO::start_general_practice};
    static const SubjectRow profession{"profession_row",
                                       "#fff5e6",
                                       "My Profession:",
                                       "prof_combobox",
                                       "prof_search_var",
                                       &QUELVO_PRO::all_professional_subjects,
                                       &QUELVO_PRO::filter_prof_subjects,
                                       "Start My Profession",
                                       "start_profession_button",
                                       &QUELVO_PRO::start_professional_practice};
    std::tie(general_combobox, general_search_var) = _add_subject_row(general);
    std::tie(prof_combobox, prof_search_var) = _add_subject_row(profession);
}

// The drop-down of the subjects, its search field, "Filter" and the start button.
std::pair<QComboBox*, QLineEdit*> SubjectSelectionScreen::_add_subject_row(const SubjectRow& plan) {
    auto [row, layout] = _add_row(plan.name, plan.colour, QString::fromUtf8(plan.title));
    auto* combo = new QComboBox(row);
    combo->setObjectName(QString::fromLatin1(plan.combo_name));
    combo->addItem(PLACEHOLDER);
    combo->addItems(portal_.*plan.subjects);
    combo->setCurrentIndex(0);
    // 55 characters wide where the row has the room, without measuring every entry; on a
    // narrower screen it gives way (down to a third of that) before the row leaves it.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(55);
    combo->setMinimumWidth(char_width(combo->font(), SHRUNK_COMBO_CHARS));
    layout->addWidget(combo);
    auto* search_label = row_text(row, QStringLiteral("Search:"), BASE_FONT());
    layout->addWidget(search_label);
    auto* search = new PreferredWidthLineEdit(
        char_width(BASE_FONT(), 18) + 8, char_width(BASE_FONT(), SHRUNK_SEARCH_CHARS) + 8, row);
    search->setObjectName(QString::fromLatin1(plan.search_name));
    search->setAccessibleName(QStringLiteral("Search:"));
    search_label->setBuddy(search);
    layout->addWidget(search);
    auto* filter_button = new QPushButton(QStringLiteral("Filter"), row);
    filter_button->setFont(BASE_FONT());
    connect(filter_button, &QPushButton::clicked, &portal_, plan.filter);
    // Return in the search field filters, as the button does.
    connect(search, &QLineEdit::returnPressed, &portal_, plan.filter);
    layout->addWidget(filter_button);
    auto* start = new QPushButton(QString::fromUtf8(plan.start), row);
    start->setFont(BASE_FONT_BOLD());
    _add_start_button(layout, start, plan.start_name, plan.command);
    return {combo, search};
}

void SubjectSelectionScreen::_add_start_button(QHBoxLayout* layout, QPushButton* button,
                                               const char* name, Command command) {
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, &portal_, command);
    layout->addStretch(1);
    layout->addWidget(button);
}

void SubjectSelectionScreen::_add_study_mode_box() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    auto* box = new QCheckBox(QStringLiteral("Study mode"), content_);
    box->setObjectName(QStringLiteral("study_mode_check"));
    box->setFont(BASE_FONT_BOLD());
    box->setChecked(portal_.study_mode_chosen);
    box->setToolTip(
        QStringLiteral("For both Start buttons above: check each answer at once, "
                       "with the explanation; no exam attempt is recorded."));
    connect(box, &QCheckBox::toggled, &portal_,
            [portal = &portal_](bool on) { portal->study_mode_chosen = on; });
    row->addWidget(box);
    row->addStretch(1);
    row->addSpacing(12);
    portal_._add_review_due(content_, row);  // the questions due, when there are any
    column_->addLayout(row);
    column_->addSpacing(3);
}

void SubjectSelectionScreen::_add_one_step_rows() {
    static const OneStepRow rows[] = {
        {"simulation_row", "#e8eaf6", "Simulation Exam:",
         "100 mixed questions from all General Subjects.", "Start Simulation Exam", "#6a1b9a",
         "#4a148c", "start_simulation_button", &QUELVO_PRO::load_simulation_exam},
        {"real_exam_row", "#ffebee",
         "GO TO REAL EXAM:", "70 questions in 45 minutes (4 General Subjects + 1 Profession).",
         "Open REAL EXAM Selection", "#c62828", "#b71c1c", "open_real_exam_button",
         &QUELVO_PRO::load_real_exam},
        {"my_progress_row", "#e8f5e9", "My Progress:",
         "Your scores over time and the questions to practise again.", "Open My Progress",
         "#2e7d32", "#1b5e20", "open_my_progress_button", &QUELVO_PRO::show_my_progress},
    };
    for (const OneStepRow& row : rows)
        _add_one_step_row(row);
}

void SubjectSelectionScreen::_add_one_step_row(const OneStepRow& plan) {
    auto [row, layout] = _add_row(plan.name, plan.colour, QString::fromUtf8(plan.title));
    layout->addWidget(row_description(row, QString::fromUtf8(plan.description)));
    _add_start_button(
        layout,
        coloured_button(row, QString::fromUtf8(plan.button), QString::fromLatin1(plan.background),
                        QString::fromLatin1(plan.pressed)),
        plan.button_name, plan.command);
}

void SubjectSelectionScreen::filter_general_subjects() {
    if (general_combobox)
        refilter(general_combobox, portal_.all_general_subjects,
                 general_search_var ? general_search_var->text() : QString());
}

void SubjectSelectionScreen::filter_prof_subjects() {
    if (prof_combobox)
        refilter(prof_combobox, portal_.all_professional_subjects,
                 prof_search_var ? prof_search_var->text() : QString());
}

}  // namespace quelvo
