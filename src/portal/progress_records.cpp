// The per-question records of every submission, written on the progress database's thread.

#include "bank/bank_loader.h"
#include "portal/student_portal.h"
#include "records/progress_worker.h"
#include "records/question_records.h"
#include "records/stats_store.h"

#include <exception>

namespace quelvo {

void QUELVO_PRO::_record_question_rows(const QString& exam_key, const QString& mode) {
    const LineSink sink = environment_.console ? environment_.console : stdout_sink();
    const auto not_kept = [exam_key](const QString& why) {
        return QStringLiteral(
                   "[ERROR] The answers of this attempt at %1 were not kept for My "
                   "Progress (%2)")
            .arg(exam_key, why);
    };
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
        // The event thread only works out the rows; the transaction runs on the database's
        // thread, after the journal's writes posted before it.
        auto rows = std::make_shared<const std::vector<QuestionRecord>>(
            records_of_attempt(header, q->second, a != answers.end() ? a->second : no_answers));
        ProgressWorker* worker = _progress_worker();
        if (!worker) {
            // Opening the database has already printed why it cannot be used.
            return;
        }
        worker->post([rows, sink, not_kept](ProgressDb& db) {
            QString why;
            if (!write_question_records(db, *rows, &why))
                sink(not_kept(why));
        });
    } catch (const std::exception& error) {
        sink(not_kept(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        sink(not_kept(QStringLiteral("unknown error")));
    }
}

}  // namespace quelvo
