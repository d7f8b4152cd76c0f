// The subject selection screen: the portal's home, with one row per way to practise.

#include "bank/bank_loader.h"
#include "exam/bank_text.h"
#include "exam/exam_keys.h"
#include "exam/subject_lists.h"
#include "portal/student_portal.h"
#include "widgets/event_hook.h"
#include "widgets/fitting_scroll_area.h"
#include "widgets/flat_button.h"
#include "widgets/label_metrics.h"
#include "widgets/widget_colours.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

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

const QString HELP_TEXT = QStringLiteral(
    "QUELVO PRO Exam Portal \u2013 Help\n"
    "\n"
    "1. General Subject:\n"
    "   Practice any ONE General Subject at a time (e.g. Current Affairs, PSR, FR, Procurement, "
    "ICT, etc.).\n"
    "\n"
    "2. My Profession:\n"
    "   Practice questions ONLY from your Professional Subject (e.g. Education Profession, "
    "Nursing Profession, Engineering Profession, etc.).\n"
    "\n"
    "3. Simulation Exam:\n"
    "   100 mixed questions drawn ONLY from all General Subjects to simulate a broad-based CBT "
    "practice.\n"
    "\n"
    "4. REAL EXAM:\n"
    "   70 questions in 45 minutes \u2013 40 questions from FOUR selected General Subjects and "
    "30 questions from ONE selected Professional Subject.\n"
    "\n"
    "Use these options regularly to build speed, confidence and accuracy before your actual "
    "promotion exam.");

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
    auto* button = new FlatButton(text, parent);
    button->setFont(BASE_FONT_BOLD());
    // A 1 px edge in the button's own colour, which stays while it is pressed.
    button->set_colours(QColor(background), Qt::white);
    button->set_ring(1, QColor(background), QColor(background));
    button->set_pressed_colours(QColor(pressed), QColor());
    button->set_flat_look(12, 5);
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

}  // namespace

QString QUELVO_PRO::general_subject_var() const {
    return general_combobox ? general_combobox->currentText() : QString();
}

QString QUELVO_PRO::prof_subject_var() const {
    return prof_combobox ? prof_combobox->currentText() : QString();
}

void QUELVO_PRO::show_subject_selection() {
    _bind_close_to_default();
    clear_widgets();
    // Back from an exam (full-screen), the window gets its title bar again.
    if (master && master->isFullScreen())
        _maximize_main_window();

    const SubjectLists lists = split_subjects(full_question_bank);
    all_general_subjects = lists.general;
    all_professional_subjects = lists.professional;

    // The dark band: BORDER_THICKNESS plus an inner margin of 20 px, all in the frame's colour.
    fill_background(this, QColor(QStringLiteral("#0b1020")));
    auto* outer = new QVBoxLayout(this);
    const int band = BORDER_THICKNESS + 20;
    outer->setContentsMargins(band, band, band, band);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("subject_selection_content"));
    content->setAccessibleName(QStringLiteral("Subject Selection"));
    fill_background(content, QApplication::palette().color(QPalette::Window));
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // ---- top bar: About at the left, the close button at the right ----
    auto* top = new QHBoxLayout();
    top->setContentsMargins(5, 5, 5, 5);
    top->addWidget(_about_button(content));
    top->addSpacing(10);
    top->addWidget(_walkthrough_button(content));
    top->addStretch(1);
    auto* close = new FlatButton(QStringLiteral("\u2715"), content);
    close->setObjectName(QStringLiteral("close_subject_selection_button"));
    close->setAccessibleName(QStringLiteral("Close"));
    QFont close_font(QStringLiteral("Segoe UI"), 10, QFont::Bold);
    close->setFont(close_font);
    close->setFlat(true);
    close->set_colours(ALERT_RED, Qt::white);
    close->set_pressed_colours(QColor(0xb7, 0x1c, 0x1c), QColor());
    close->set_flat_look(3, 3);
    close->setFixedWidth(char_width(close_font, 3) + 8);
    connect(close, &QPushButton::clicked, this, &QUELVO_PRO::close_subject_selection);
    top->addWidget(close);
    column->addLayout(top);

    // ---- instructions and help ----
    // They sit in a scroll area that is exactly as tall as they are whenever the window has
    // room, and scrolls on a short or scaled screen, so no line is ever cut off and the rows
    // below stay in view.
    auto* intro_scroll = new FittingScrollArea(content);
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
                       with_break_chances(cut_at_character(student_name, MAX_SHOWN_NAME)) +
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
    connect(help, &QPushButton::clicked, this, &QUELVO_PRO::show_exam_help);
    intro->addWidget(help);
    intro_scroll->setWidget(intro_box);
    column->addWidget(intro_scroll);

    // Wrap width: max(600, content width - 40), first 600, then on every size change.
    QPointer<QLabel> instructions_ref = instructions;
    const auto rewrap = [content, instructions_ref] {
        if (!instructions_ref)
            return;
        const int wrap = std::max(600, content->width() - 40);
        instructions_ref->setMaximumWidth(wrap);
        instructions_ref->setProperty("wrap_width", wrap);
    };
    instructions->setMaximumWidth(600);
    instructions->setProperty("wrap_width", 600);
    on_resize(content, content, rewrap);

    // ---- the rows: four ways to practise, then My Progress ----
    column->addSpacing(5);
    // The row titles share one width, so that the drop-downs and texts after them line up.
    int title_width = 0;
    for (const char* title : {"General Subject:", "My Profession:", "Simulation Exam:",
                              "GO TO REAL EXAM:", "My Progress:"})
        title_width =
            std::max(title_width,
                     QFontMetrics(BASE_FONT_BOLD()).horizontalAdvance(QString::fromLatin1(title)));
    auto make_row = [&](const char* name, const char* colour, const QString& title) {
        auto* row = new QFrame(content);
        row->setObjectName(QString::fromLatin1(name));
        row->setFrameStyle(QFrame::Box | QFrame::Sunken);  // a 1 px groove
        row->setLineWidth(1);
        fill_background(row, QColor(QString::fromLatin1(colour)));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(1, 1, 8, 1);
        layout->setSpacing(5);
        auto* label = row_text(row, title, BASE_FONT_BOLD());
        label->setContentsMargins(8, 8, 8, 8);
        label->setMinimumWidth(title_width + 8 + 8 + 2);
        layout->addWidget(label);
        column->addWidget(row);
        column->addSpacing(3);
        return std::pair{row, layout};
    };
    auto subject_widgets = [&](QFrame* row, QHBoxLayout* layout, const char* combo_name,
                               const char* search_name, const QStringList& subjects,
                               void (QUELVO_PRO::*filter)()) {
        auto* combo = new QComboBox(row);
        combo->setObjectName(QString::fromLatin1(combo_name));
        combo->addItem(PLACEHOLDER);
        combo->addItems(subjects);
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
        search->setObjectName(QString::fromLatin1(search_name));
        search->setAccessibleName(QStringLiteral("Search:"));
        search_label->setBuddy(search);
        layout->addWidget(search);
        auto* filter_button = new QPushButton(QStringLiteral("Filter"), row);
        filter_button->setFont(BASE_FONT());
        connect(filter_button, &QPushButton::clicked, this, filter);
        // Return in the search field filters, as the button does.
        connect(search, &QLineEdit::returnPressed, this, filter);
        layout->addWidget(filter_button);
        return std::pair{combo, search};
    };
    auto start_button = [&](QHBoxLayout* layout, QPushButton* button, const char* name,
                            void (QUELVO_PRO::*command)()) {
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, command);
        layout->addStretch(1);
        layout->addWidget(button);
    };

    {
        auto [row, layout] = make_row("general_row", "#e6f7ff", QStringLiteral("General Subject:"));
        auto [combo, search] =
            subject_widgets(row, layout, "general_combobox", "general_search_var",
                            all_general_subjects, &QUELVO_PRO::filter_general_subjects);
        general_combobox = combo;
        general_search_var = search;
        auto* start = new QPushButton(QStringLiteral("Start General Subject"), row);
        start->setFont(BASE_FONT_BOLD());
        start_button(layout, start, "start_general_button", &QUELVO_PRO::start_general_practice);
    }
    {
        auto [row, layout] =
            make_row("profession_row", "#fff5e6", QStringLiteral("My Profession:"));
        auto [combo, search] =
            subject_widgets(row, layout, "prof_combobox", "prof_search_var",
                            all_professional_subjects, &QUELVO_PRO::filter_prof_subjects);
        prof_combobox = combo;
        prof_search_var = search;
        auto* start = new QPushButton(QStringLiteral("Start My Profession"), row);
        start->setFont(BASE_FONT_BOLD());
        start_button(layout, start, "start_profession_button",
                     &QUELVO_PRO::start_professional_practice);
    }
    _add_study_mode_box(content, column);
    {
        auto [row, layout] =
            make_row("simulation_row", "#e8eaf6", QStringLiteral("Simulation Exam:"));
        layout->addWidget(
            row_description(row, QStringLiteral("100 mixed questions from all General Subjects.")));
        start_button(layout,
                     coloured_button(row, QStringLiteral("Start Simulation Exam"),
                                     QStringLiteral("#6a1b9a"), QStringLiteral("#4a148c")),
                     "start_simulation_button", &QUELVO_PRO::load_simulation_exam);
    }
    {
        auto [row, layout] =
            make_row("real_exam_row", "#ffebee", QStringLiteral("GO TO REAL EXAM:"));
        layout->addWidget(row_description(
            row,
            QStringLiteral("70 questions in 45 minutes (4 General Subjects + 1 Profession).")));
        start_button(layout,
                     coloured_button(row, QStringLiteral("Open REAL EXAM Selection"),
                                     QStringLiteral("#c62828"), QStringLiteral("#b71c1c")),
                     "open_real_exam_button", &QUELVO_PRO::load_real_exam);
    }
    {
        auto [row, layout] = make_row("my_progress_row", "#e8f5e9", QStringLiteral("My Progress:"));
        layout->addWidget(row_description(
            row, QStringLiteral("Your scores over time and the questions to practise again.")));
        start_button(layout,
                     coloured_button(row, QStringLiteral("Open My Progress"),
                                     QStringLiteral("#2e7d32"), QStringLiteral("#1b5e20")),
                     "open_my_progress_button", &QUELVO_PRO::show_my_progress);
    }
    column->addStretch(1);
    _add_centre_status(content, column);
    // The screen opens at its first choice, where a screen reader starts reading it.
    if (general_combobox)
        general_combobox->setFocus(Qt::OtherFocusReason);
}

void QUELVO_PRO::show_exam_help() {
    boxes().info(QStringLiteral("Exam Portal Help"), HELP_TEXT);
}

void QUELVO_PRO::filter_general_subjects() {
    if (general_combobox)
        refilter(general_combobox, all_general_subjects,
                 general_search_var ? general_search_var->text() : QString());
}

void QUELVO_PRO::filter_prof_subjects() {
    if (prof_combobox)
        refilter(prof_combobox, all_professional_subjects,
                 prof_search_var ? prof_search_var->text() : QString());
}

void QUELVO_PRO::start_general_practice() {
    const QString name = general_subject_var().trimmed();
    if (name.isEmpty()) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Please select a General Subject."));
        return;
    }
    if (!find_subject(full_question_bank, name)) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Selected General Subject does not exist in the question "
                                       "bank."));
        return;
    }
    _study_next_sitting = study_mode_chosen;
    load_questions_for_subject(name);
}

void QUELVO_PRO::start_professional_practice() {
    const QString name = prof_subject_var().trimmed();
    if (name.isEmpty()) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Please select your Profession."));
        return;
    }
    if (!find_subject(full_question_bank, name)) {
        boxes().warning(QStringLiteral("Invalid Selection"),
                        QStringLiteral("Selected Profession does not exist in the question bank."));
        return;
    }
    _study_next_sitting = study_mode_chosen;
    load_questions_for_subject(name);
}

void QUELVO_PRO::close_subject_selection() {
    if (!boxes().ask_yes_no(QStringLiteral("Exit Subject Selection"),
                            QStringLiteral("Do you want to close QUELVO PRO now?\nYou can return "
                                           "later to continue practice.")))
        return;
    if (master)
        master->close_for_good();
}

}  // namespace quelvo
