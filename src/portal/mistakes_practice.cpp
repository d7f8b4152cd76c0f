// "Practise my mistakes": a practice exam of the questions of one subject that the student
// answered wrong or left unanswered and has not since answered right twice in a row.

#include "exam/exam_keys.h"
#include "portal/student_portal.h"
#include "records/progress_client.h"

namespace quelvo {

void QUELVO_PRO::practise_mistakes(const QString& subject) {
    // The questions are read on the database's thread; the exam starts when they come, if the
    // screen that asked is still the one shown.
    QWidget* asker = _my_progress_shown();
    if (!asker)
        asker = this;
    _progress_client()->questions_to_practise(
        ProgressClient::student_key(student_name), asker,
        [this, subject, asker = QPointer<QWidget>(asker)](std::optional<QSet<QString>> ids) {
            if (!asker || !asker->isVisibleTo(asker->window()))
                return;
            _practise_mistakes_of(subject, ids);
        });
}

void QUELVO_PRO::_practise_mistakes_of(const QString& subject,
                                       const std::optional<QSet<QString>>& ids) {
    QuestionList set;
    if (const QuestionList* bank_questions = find_subject(full_question_bank, subject)) {
        if (ids)
            set = mistake_set(*bank_questions, *ids, subject, rng());
        else
            console()(
                QStringLiteral("[WARN] The questions to practise again of %1 could not be read")
                    .arg(subject));
    }
    if (set.empty()) {
        boxes().info(QStringLiteral("No Mistakes"), QStringLiteral("You have no questions of ") +
                                                        subject +
                                                        QStringLiteral(" left to practise again."));
        return;
    }

    _begin_sitting({subject + QStringLiteral(" – Mistakes"), MODE_PRACTICE, std::move(set)});
}

}  // namespace quelvo
