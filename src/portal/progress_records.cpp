// The progress database of the portal and the per-question records of every submission.

#include "bank/bank_loader.h"
#include "portal/student_portal.h"
#include "records/progress_db.h"
#include "records/question_records.h"
#include "records/stats_store.h"

#include <exception>

namespace quelvo {

ProgressDb* QUELVO_PRO::_progress_db() {
    if (progress_db && progress_db->is_open())
        return progress_db.get();
    // One try per run: a database that could not be opened said so once, and the app goes on
    // without it rather than printing the same error at every submission.
    if (_progress_db_tried)
        return nullptr;
    _progress_db_tried = true;
    progress_db = std::make_unique<ProgressDb>(
        stats_dir(), [this] { return now(); }, stdout_sink());
    if (!progress_db->open()) {
        progress_db.reset();
        return nullptr;
    }
    return progress_db.get();
}

void QUELVO_PRO::_record_question_rows(const QString& exam_key, const QString& mode) {
    const LineSink sink = stdout_sink();
    try {
        const auto q = current_subject ? questions.find(*current_subject) : questions.end();
        if (q == questions.end() || q->second.empty())
            return;
        const auto a = answers.find(*current_subject);
        static const std::vector<QString> no_answers;
        const AttemptHeader header{StatsStore::student_key(student_name),
                                   exam_key,
                                   mode,
                                   *current_subject,
                                   now(),
                                   current_attempt_number};
        const std::vector<QuestionRecord> rows =
            records_of_attempt(header, q->second, a != answers.end() ? a->second : no_answers);
        const bool first_try = !_progress_db_tried;
        ProgressDb* db = _progress_db();
        if (!db && first_try)
            return;  // opening it has just printed the one [ERROR] line
        if (!db) {
            sink(QStringLiteral("[ERROR] The answers of this attempt at %1 were not kept for My "
                                "Progress: the progress database cannot be used")
                     .arg(exam_key));
            return;
        }
        QString why;
        if (!write_question_records(*db, rows, &why))
            sink(QStringLiteral("[ERROR] The answers of this attempt at %1 were not kept for My "
                                "Progress (%2)")
                     .arg(exam_key, why));
    } catch (const std::exception& error) {
        sink(QStringLiteral("[ERROR] The answers of this attempt at %1 were not kept for My "
                            "Progress (%2)")
                 .arg(exam_key, QString::fromLocal8Bit(error.what())));
    } catch (...) {
        sink(QStringLiteral("[ERROR] The answers of this attempt at %1 were not kept for My "
                            "Progress")
                 .arg(exam_key));
    }
}

}  // namespace quelvo
