// "Practise my mistakes": a practice exam of the questions of one subject that the student
// answered wrong or left unanswered and has not since answered right twice in a row.

#include "exam/exam_keys.h"
#include "portal/student_portal.h"
#include "records/progress_worker.h"
#include "records/question_records.h"
#include "records/stats_store.h"

namespace quelvo {

void QUELVO_PRO::practise_mistakes(const QString& subject) {
    QuestionList set;
    const QuestionList* bank_questions = find_subject(full_question_bank, subject);
    if (bank_questions) {
        std::optional<QSet<QString>> ids;
        if (ProgressWorker* worker = _progress_worker()) {
            const QString student = StatsStore::student_key(student_name);
            worker->run([&](ProgressDb& db) { ids = questions_to_practise(db, student); });
        }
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

    const QString key = subject + QStringLiteral(" – Mistakes");
    current_subject = key;
    current_mode = MODE_PRACTICE;
    answers[key] = std::vector<QString>(set.size());
    flagged.erase(key);
    questions[key] = std::move(set);
    current_question_index = 0;
    current_exam_key = key;
    current_attempt_number = _next_attempt_number(key);
    show_exam_window();
}

}  // namespace quelvo
