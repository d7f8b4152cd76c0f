#include "exam/exam_texts.h"
#include "portal/exam_screen.h"
#include "portal/question_button_description.h"
#include "portal/student_portal.h"
#include "widgets/accessibility.h"
#include "widgets/flat_button.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include "exam/bank_text.h"

#include <utility>

namespace quelvo {

namespace {

// Colour states of a numbered button, each with its own style.
enum NavState { CURRENT = 0, ANSWERED = 1, UNANSWERED = 2 };

// What a numbered button shows: its colour state, whether its question is answered (the
// colour of the current one does not say) and whether it is flagged.
int shown_state(NavState colour, bool answered, bool flagged) {
    return colour | (answered ? 4 : 0) | (flagged ? 8 : 0);
}

void paint_nav_button(QPushButton* button, int shown) {
    static const QColor backgrounds[] = {QColor("#0000ff"), QColor("#008000"), QColor("#ff0000")};
    const int colour = shown & 3;
    if (auto* flat = qobject_cast<FlatButton*>(button)) {
        flat->set_colours(backgrounds[colour], Qt::white);
        flat->set_corner_mark(shown & 8);
    }
    button->setAccessibleDescription(
        question_button_description(shown & 4, shown & 8, colour == CURRENT));
}

// The scroll area whose content holds `widget`, or nullptr.
QScrollArea* enclosing_scroll_area(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

}  // namespace

void QUELVO_PRO::save_current_answer() {
    if (sitting_.record_answer(sitting_.current_question_index, selected_option))
        update_nav_buttons();
}

void QUELVO_PRO::load_question(int index) {
    if (index < 0 || index >= sitting_.question_count())
        return;
    sitting_.move_to(index);
    selected_option = sitting_.answer_at(index);
    if (_exam_screen)
        _exam_screen->show_question(*sitting_.current_question(), index, sitting_.question_count(),
                                    selected_option);
    _show_flag_state();
    _show_study_state();
    update_nav_buttons();
}

void QUELVO_PRO::update_nav_buttons() {
    if (_exam_screen)
        _exam_screen->show_navigation();
}

void ExamScreen::show_question(const QuestionItem& item, int index, int count,
                               const QString& selected) {
    if (_option_group) {
        // An exclusive group cannot show "nothing selected" once a button is checked.
        const bool was_loading = std::exchange(_loading_question, true);
        _option_group->setExclusive(false);
        for (std::size_t i = 0; i < option_rbs.size(); ++i) {
            if (option_rbs[i])
                option_rbs[i]->setChecked(selected == QLatin1String(OPTION_LETTERS[i]));
        }
        _option_group->setExclusive(true);
        _loading_question = was_loading;
    }
    const QString number = QStringLiteral("Question %1 of %2").arg(index + 1).arg(count);
    if (question_number_label)
        question_number_label->setText(number);
    // A text of any length from a bank file is shown up to a length a screen can lay out
    // at once.
    if (question_text_label)
        question_text_label->setText(shown_bank_text(item.question));
    for (std::size_t i = 0; i < option_rbs.size() && i < 4; ++i) {
        // A button reads "&" as a mnemonic mark: doubled, an option such as "&" or "R&D" is
        // shown as typed, and its accessible name keeps the single "&".
        QString shown = shown_bank_text(item.options[i]);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (option_rbs[i])
            option_rbs[i]->setText(
                QStringLiteral("%1. %2").arg(QLatin1String(OPTION_LETTERS[i]), shown));
    }
    // Every question is met at its text: the focus goes there (a ring left on an option of the
    // previous question would look like a choice made on this one), and a screen reader speaks
    // the question's number and text, its accessible name, as the focus arrives.
    if (question_text_label) {
        const QString text = question_text_label->text();
        question_text_label->setAccessibleName(
            text.isEmpty() ? number : number + QStringLiteral(". ") + text);
        if (question_text_label->hasFocus())
            announce_focus_again(question_text_label);
        else
            question_text_label->setFocus(Qt::OtherFocusReason);
    }
    // Each question is read from its top, whatever the previous one was scrolled to.
    if (question_area) {
        if (auto* card = enclosing_scroll_area(question_area))
            card->verticalScrollBar()->setValue(0);
    }
}

void ExamScreen::show_navigation() {
    const Sitting& sitting = portal_.sitting();
    const auto count = static_cast<std::size_t>(sitting.question_count());
    const int current_question_index = sitting.current_question_index;
    if (_nav_button_states.size() != nav_buttons.size())
        _nav_button_states.assign(nav_buttons.size(), -1);

    int attempted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool answered = !sitting.answer_at(static_cast<int>(i)).isEmpty();
        if (answered)
            ++attempted;
        if (i >= nav_buttons.size() || !nav_buttons[i])
            continue;
        const NavState colour = static_cast<int>(i) == current_question_index ? CURRENT
                                : answered                                    ? ANSWERED
                                                                              : UNANSWERED;
        const int state = shown_state(colour, answered, sitting.is_flagged(static_cast<int>(i)));
        // Only a button whose state changes is restyled.
        if (_nav_button_states[i] == state)
            continue;
        _nav_button_states[i] = state;
        paint_nav_button(nav_buttons[i], state);
    }
    if (attempted_label)
        attempted_label->setText(attempted_text(attempted, count));
    // "Previous Page" on the first question and "Next Page" on the last lead nowhere: they show
    // it by being greyed out.
    if (question_area) {
        const QWidget* page = question_area->window();
        if (auto* previous = page->findChild<QPushButton*>(QStringLiteral("previous_button")))
            previous->setEnabled(current_question_index > 0);
        if (auto* next = page->findChild<QPushButton*>(QStringLiteral("next_button")))
            next->setEnabled(current_question_index + 1 < static_cast<int>(count));
    }
    // Where the numbered buttons scroll, the current question's button stays in view.
    const auto current = static_cast<std::size_t>(current_question_index);
    if (current_question_index >= 0 && current < nav_buttons.size() && nav_buttons[current]) {
        if (auto* grid = enclosing_scroll_area(nav_buttons[current]))
            grid->ensureWidgetVisible(nav_buttons[current], 0, 4);
    }
}

void QUELVO_PRO::next_question() {
    disable_all_buttons();
    save_current_answer();
    const int index = sitting_.current_question_index;
    if (index < sitting_.question_count() - 1)
        load_question(index + 1);
    enable_all_buttons();
}

void QUELVO_PRO::prev_question() {
    disable_all_buttons();
    save_current_answer();
    const int index = sitting_.current_question_index;
    if (index > 0)
        load_question(index - 1);
    enable_all_buttons();
}

void QUELVO_PRO::go_to_question(int index) {
    disable_all_buttons();
    save_current_answer();
    sitting_.current_question_index = index;
    load_question(index);
    enable_all_buttons();
}

}  // namespace quelvo
