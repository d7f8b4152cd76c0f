// The REAL EXAM: opening the selection window, its live filters and the assembly of the
// 70 questions.

#include "exam/exam_keys.h"
#include "exam/question_sets.h"
#include "exam/subject_lists.h"
#include "portal/real_exam_dialog.h"
#include "portal/student_portal.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quelvo {

void QUELVO_PRO::load_real_exam() {
    const SubjectLists lists = split_subjects(full_question_bank);
    all_general_subjects = lists.general;
    all_professional_subjects = lists.professional;
    if (all_general_subjects.isEmpty() || all_professional_subjects.isEmpty()) {
        boxes().error(QStringLiteral("Missing Subjects"),
                      QStringLiteral("General or Professional subjects are not available in the "
                                     "question bank."));
        return;
    }
    if (_real_exam_dialog)
        _real_exam_dialog->close();

    auto* dialog = new RealExamDialog(this, all_general_subjects, all_professional_subjects);
    _real_exam_dialog = dialog;
    connect(dialog->general_search(), &QLineEdit::textChanged, this, &QUELVO_PRO::apply_gen_filter);
    connect(dialog->prof_search(), &QLineEdit::textChanged, this, &QUELVO_PRO::apply_prof_filter);
    connect(dialog->start_button(), &QPushButton::clicked, this, &QUELVO_PRO::start_real_exam);

    // Modal without a nested loop: the dialog holds all input of the application until
    // "Cancel", the window's close button or a successful start hides it.
    dialog->setWindowModality(Qt::ApplicationModal);
    // The size it returns to when Escape leaves full-screen mode: without one, a window first
    // shown full-screen comes back at the toolkit's bare default of a few pixels.
    dialog->adjustSize();
    dialog->showFullScreen();
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus();
}

void QUELVO_PRO::apply_gen_filter() {
    auto* dialog = qobject_cast<RealExamDialog*>(_real_exam_dialog.data());
    if (!dialog)
        return;
    const QString pattern = dialog->general_search()->text().trimmed().toLower();
    QVBoxLayout* column = dialog->general_column();
    for (auto& record : dialog->general_records()) {
        if (!record.box)
            continue;
        const bool match = pattern.isEmpty() || record.name.toLower().contains(pattern);
        const bool shown = !record.box->isHidden();
        if (match && !shown) {
            // A box that comes back goes to the bottom of the column, keeping its tick.
            column->removeWidget(record.box);
            column->addWidget(record.box, 0, Qt::AlignLeft);
            record.box->show();
        } else if (!match && shown) {
            column->removeWidget(record.box);
            record.box->hide();
        }
    }
}

void QUELVO_PRO::apply_prof_filter() {
    auto* dialog = qobject_cast<RealExamDialog*>(_real_exam_dialog.data());
    if (!dialog)
        return;
    QListWidget* list = dialog->prof_list();
    list->clear();  // refilling drops the selection, even of a subject that still matches
    list->addItems(filter_subjects(dialog->professional_subjects(), dialog->prof_search()->text()));
}

void QUELVO_PRO::start_real_exam() {
    auto* dialog = qobject_cast<RealExamDialog*>(_real_exam_dialog.data());
    if (!dialog)
        return;

    // Hidden ticks count: the choice is every ticked record, shown or not, in list order.
    QStringList chosen;
    for (const auto& record : dialog->general_records()) {
        if (record.ticked())
            chosen << record.name;
    }
    if (chosen.size() != REAL_EXAM_GENERAL_SUBJECTS) {
        boxes().warning(QStringLiteral("Selection Required"),
                        QStringLiteral("Please tick EXACTLY four (4) General Subjects for the "
                                       "REAL EXAM."));
        return;
    }
    const auto selected = dialog->prof_list()->selectedItems();
    if (selected.size() != 1) {
        boxes().warning(QStringLiteral("Selection Required"),
                        QStringLiteral("Please select ONE (1) Professional Subject for the REAL "
                                       "EXAM."));
        return;
    }
    const QString profession = selected.front()->text();

    const auto pool_of = [this](const QString& subject) -> const QuestionList& {
        static const QuestionList empty;
        const auto it = shuffled_question_bank.find(subject);
        return it != shuffled_question_bank.end() ? it->second : empty;
    };
    std::vector<SubjectPool> general_pools;
    for (const QString& subject : chosen)
        general_pools.push_back({subject, &pool_of(subject)});
    std::optional<QuestionList> gathered =
        assemble_real_exam(general_pools, {profession, &pool_of(profession)}, rng());
    if (!gathered) {
        boxes().error(QStringLiteral("Insufficient Questions"),
                      QStringLiteral("Unable to build 70 questions from the selected subjects.\n"
                                     "Please confirm the subjects have enough questions."));
        return;
    }

    // Release the modal hold, then close. Qt takes a window off its modal stack only when the
    // window is hidden while still modal: changing the modality of a shown window is ignored
    // until it is shown again, so a window made non-modal first and then closed would leave
    // the main window (and the exam window built in it) blocked from every click and key.
    dialog->hide();
    dialog->setWindowModality(Qt::NonModal);
    dialog->close();

    SittingStart start{REAL_EXAM, MODE_REAL, std::move(*gathered)};
    start.real_exam_general_subjects = chosen;
    start.real_exam_profession_subject = profession;
    _begin_sitting(std::move(start));
}

}  // namespace quelvo
