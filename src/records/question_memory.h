#pragma once

// How well each student remembers each question (table question_memory), and the review
// schedule read from it.
//
// Every first answer of a question in a sitting is a review for the memory model: a right
// answer rates Good, a wrong or missing one Again. The question is then due again when the
// chance of recalling it has fallen to 90 %, counted in whole local days (at least one).
//
// A student may set an exam date (table student_setting). The schedule then leads up to it:
// no question is due later than the exam date, and every question seen is due at least once in
// the last seven days before it. These rules are applied when the schedule is read, so that a
// new or changed exam date holds for every question at once; after the exam day they no longer
// apply.

#include "records/progress_db.h"
#include "records/question_records.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace quelvo {

// Days before the exam in which every question seen is due at least once.
inline constexpr int EXAM_RUN_UP_DAYS = 7;
// Wrong answers from which a question counts as a hard one (a leech).
inline constexpr int LEECH_LAPSES = 4;

// The memory of one question, as kept.
struct QuestionMemory {
    QString question_id;
    double stability = 0.0;  // days
    double difficulty = 0.0;
    QDate due;  // the memory model's own due day, before the exam-date rules
    QDateTime last_review;
    int reps = 0;    // reviews
    int lapses = 0;  // reviews rated Again
};

// Reviews the questions of `rows` (one attempt) inside the caller's transaction: each question
// once, at its first row. False with the reason in `failure` when a statement fails.
bool review_questions(QSqlDatabase& connection, const std::vector<QuestionRecord>& rows,
                      QString* failure);

// Reviews every sitting kept in table question_record, oldest first, inside the caller's
// transaction: the memory of the questions answered before the memory was kept. False with the
// reason in `failure` when a statement fails.
bool review_history(QSqlDatabase& connection, QString* failure);

// The memory of one question; nothing when it was never reviewed or on a read failure.
std::optional<QuestionMemory> question_memory(ProgressDb& db, const QString& student,
                                              const QString& question_id);

// One question due for review.
struct DueQuestion {
    QString question_id;
    QDate due;  // after the exam-date rules
};

// The questions due on the day of `now`, most overdue first, at most `limit`; nothing on a
// read failure.
std::optional<std::vector<DueQuestion>> due_questions(ProgressDb& db, const QString& student,
                                                      const QDateTime& now, int limit);

// How many questions are due on the day of `now`; nothing on a read failure.
std::optional<int> due_count(ProgressDb& db, const QString& student, const QDateTime& now);

// One question answered wrong LEECH_LAPSES times or more.
struct Leech {
    QString question_id;
    int lapses = 0;
};

// The student's leeches, most lapses first; nothing on a read failure.
std::optional<std::vector<Leech>> leeches(ProgressDb& db, const QString& student);

// The student's exam date; an invalid date when none is set, nothing on a read failure.
std::optional<QDate> exam_date(ProgressDb& db, const QString& student);
// Sets (a valid date) or clears (an invalid one) the exam date. False on failure.
bool set_exam_date(ProgressDb& db, const QString& student, const QDate& date);

// The run-up to the exam: the days left, and how many of the questions seen are learned, that
// is have a stability of at least the days left.
struct ExamOutlook {
    int days_left = 0;  // 0 on the exam day, negative after it
    int learned = 0;
    int seen = 0;
};

// Nothing when no exam date is set or on a read failure.
std::optional<ExamOutlook> exam_outlook(ProgressDb& db, const QString& student,
                                        const QDateTime& now);

}  // namespace quelvo
