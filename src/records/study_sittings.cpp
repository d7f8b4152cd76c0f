/*
 * Rebuilds recent study sittings by grouping a student's per-question rows and counting within
 * each group, in one query whose rows become the result in order.
 */
#include "records/study_sittings.h"

#include "bank/exam_names.h"

#include <QSqlQuery>
#include <QVariant>

namespace quelvo {

std::optional<std::vector<StudySitting>> study_sittings(ProgressDb& db, const QString& student,
                                                        int limit) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    // A comparison yields 1 or 0, so the sums count rows: answers A, '', C against correct A, B, D
    // give 3 questions, 2 answered, 1 correct. Ordering by the text of taken_at is ordering by
    // time as long as it is stored year first with fixed-width fields.
    if (!query.prepare(QStringLiteral(
            "SELECT exam_key, taken_at, count(*), sum(answer <> ''), sum(answer = correct)"
            " FROM question_record WHERE student = ? AND mode = ?"
            " GROUP BY exam_key, taken_at, attempt_number"
            " ORDER BY taken_at DESC, exam_key LIMIT ?")))
        return std::nullopt;
    query.addBindValue(student);
    query.addBindValue(MODE_STUDY);
    query.addBindValue(limit);
    if (!query.exec())
        return std::nullopt;
    std::vector<StudySitting> sittings;
    while (query.next()) {
        StudySitting s;
        s.exam_key = query.value(0).toString();
        s.taken_at = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
        s.questions = query.value(2).toInt();
        s.answered = query.value(3).toInt();
        s.correct = query.value(4).toInt();
        sittings.push_back(std::move(s));
    }
    return sittings;
}

}  // namespace quelvo
