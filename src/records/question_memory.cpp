#include "records/question_memory.h"

#include "records/fsrs.h"
#include "records/student_settings.h"
#include "records/timestamp.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace quelvo {

namespace {

const QString EXAM_DATE = QStringLiteral("exam_date");

QString day_text(const QDate& day) {
    return day.toString(Qt::ISODate);
}

// A text for a NOT NULL column: Qt SQL binds a null QString as NULL, an empty one as ''.
QString column_text(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QVariant day_or_null(const QDate& day) {
    return day.isValid() ? QVariant(day_text(day)) : QVariant();
}

bool fail(const QSqlQuery& query, QString* failure) {
    if (failure)
        *failure = query.lastError().text();
    return false;
}

// The days until the memory is due again: R falls to 90 %, at least the next day.
int interval_days(double stability) {
    const double days = std::round(fsrs::next_interval(stability));
    return static_cast<int>(std::clamp(days, 1.0, fsrs::MAX_STABILITY));
}

// The due day of a question after the exam-date rules, as an SQL expression over
// question_memory `m` and the one-row table `x` (e: the exam day, w: the first day of the
// run-up; both NULL without an exam date, which leaves every due day as it is). A question last
// reviewed before the run-up and due on the exam day or later is due when the run-up starts;
// one reviewed later is due on the exam day at the latest.
const QString EFFECTIVE_DUE = QStringLiteral(
    "CASE WHEN substr(m.last_review, 1, 10) < x.w AND m.due >= x.e THEN x.w"
    " WHEN substr(m.last_review, 1, 10) < x.e AND m.due > x.e THEN x.e"
    " ELSE m.due END");

// The student's due days as rows (question_id, due, last_review) of a common table `d`.
QString due_table() {
    return QStringLiteral(
               "WITH x(e, w) AS (SELECT ?, ?),"
               " d AS (SELECT m.question_id, ") +
           EFFECTIVE_DUE +
           QStringLiteral(
               " AS due, m.last_review FROM question_memory m, x"
               " WHERE m.student = ?) ");
}

// Binds the exam day, its run-up and the student for due_table(). Once the exam day is past,
// the memory model's own due days hold again.
bool bind_due_table(QSqlQuery& query, ProgressDb& db, const QString& student, const QDate& today) {
    const std::optional<QDate> exam = exam_date(db, student);
    if (!exam)
        return false;
    const QDate ahead = exam->isValid() && *exam >= today ? *exam : QDate();
    query.addBindValue(day_or_null(ahead));
    query.addBindValue(day_or_null(ahead.isValid() ? ahead.addDays(-EXAM_RUN_UP_DAYS) : QDate()));
    query.addBindValue(student);
    return true;
}

std::optional<QuestionMemory> read_memory(QSqlQuery& query) {
    if (!query.next())
        return std::nullopt;
    QuestionMemory memory;
    memory.question_id = query.value(0).toString();
    memory.stability = query.value(1).toDouble();
    memory.difficulty = query.value(2).toDouble();
    memory.due = QDate::fromString(query.value(3).toString(), Qt::ISODate);
    memory.last_review = timestamp_from(query.value(4).toString());
    memory.reps = query.value(5).toInt();
    memory.lapses = query.value(6).toInt();
    return memory;
}

const QString SELECT_MEMORY = QStringLiteral(
    "SELECT question_id, stability, difficulty, due, last_review, reps, lapses"
    " FROM question_memory WHERE student = ? AND question_id = ?");

}  // namespace

namespace {

const QString STORE_MEMORY = QStringLiteral(
    "INSERT OR REPLACE INTO question_memory (student, question_id, stability, difficulty, due,"
    " last_review, reps, lapses) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

// The memory after the review of `row`: a right answer rates Good, any other Again. An attempt
// written after a later one (a sitting completed again after a crash) counts as a review on
// the same day as the last one.
QuestionMemory reviewed(const std::optional<QuestionMemory>& before, const QuestionRecord& row) {
    const bool right = !row.answer.isEmpty() && row.answer == row.correct;
    QDateTime reviewed_at = row.taken_at;
    std::optional<fsrs::MemoryState> prior;
    double elapsed_days = 0.0;
    if (before) {
        prior = fsrs::MemoryState{before->stability, before->difficulty};
        if (before->last_review.isValid()) {
            reviewed_at = std::max(reviewed_at, before->last_review);
            elapsed_days = static_cast<double>(
                std::max<qint64>(0, before->last_review.date().daysTo(reviewed_at.date())));
        }
    }
    const fsrs::MemoryState after =
        fsrs::next_state(prior, elapsed_days, right ? fsrs::Rating::Good : fsrs::Rating::Again);
    QuestionMemory memory;
    memory.question_id = row.question_id;
    memory.stability = after.stability;
    memory.difficulty = after.difficulty;
    memory.due = reviewed_at.date().addDays(interval_days(after.stability));
    memory.last_review = reviewed_at;
    memory.reps = (before ? before->reps : 0) + 1;
    memory.lapses = (before ? before->lapses : 0) + (right ? 0 : 1);
    return memory;
}

bool store_memory(QSqlQuery& store, const QString& student, const QuestionMemory& memory,
                  QString* failure) {
    store.bindValue(0, column_text(student));
    store.bindValue(1, column_text(memory.question_id));
    store.bindValue(2, memory.stability);
    store.bindValue(3, memory.difficulty);
    store.bindValue(4, day_text(memory.due));
    store.bindValue(5, timestamp_text(memory.last_review));
    store.bindValue(6, memory.reps);
    store.bindValue(7, memory.lapses);
    return store.exec() || fail(store, failure);
}

// The rows of `rows` that are reviews: the first answer of each question, with a time (a row
// without one cannot be placed in the schedule).
std::vector<const QuestionRecord*> reviews_of_sitting(const std::vector<QuestionRecord>& rows) {
    std::vector<const QuestionRecord*> reviews;
    QSet<QString> seen;
    for (const QuestionRecord& row : rows) {
        if (!row.taken_at.isValid() || seen.contains(row.question_id))
            continue;
        seen.insert(row.question_id);
        reviews.push_back(&row);
    }
    return reviews;
}

}  // namespace

bool review_questions(QSqlDatabase& connection, const std::vector<QuestionRecord>& rows,
                      QString* failure) {
    QSqlQuery select(connection);
    QSqlQuery store(connection);
    if (!select.prepare(SELECT_MEMORY))
        return fail(select, failure);
    if (!store.prepare(STORE_MEMORY))
        return fail(store, failure);
    for (const QuestionRecord* row : reviews_of_sitting(rows)) {
        select.bindValue(0, column_text(row->student));
        select.bindValue(1, column_text(row->question_id));
        if (!select.exec())
            return fail(select, failure);
        const std::optional<QuestionMemory> before = read_memory(select);
        select.finish();
        if (!store_memory(store, row->student, reviewed(before, *row), failure))
            return false;
    }
    return true;
}

bool review_history(QSqlDatabase& connection, QString* failure) {
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT student, exam_key, mode, question_id, answer, correct, taken_at,"
                           " attempt_number FROM question_record ORDER BY id")))
        return fail(query, failure);
    // The memories are kept here while the history is replayed and stored once at the end.
    std::map<std::pair<QString, QString>, QuestionMemory> memories;
    auto review_sitting = [&memories](const std::vector<QuestionRecord>& rows) {
        for (const QuestionRecord* row : reviews_of_sitting(rows)) {
            const auto key = std::make_pair(row->student, row->question_id);
            const auto found = memories.find(key);
            std::optional<QuestionMemory> before;
            if (found != memories.end())
                before = found->second;
            memories[key] = reviewed(before, *row);
        }
    };
    // The rows of one sitting were written together: they follow each other and share the
    // student, exam, mode, time and attempt number.
    auto same_sitting = [](const QuestionRecord& a, const QuestionRecord& b) {
        return a.student == b.student && a.exam_key == b.exam_key && a.mode == b.mode &&
               a.taken_at == b.taken_at && a.attempt_number == b.attempt_number;
    };
    std::vector<QuestionRecord> sitting;
    QString taken_at_text;
    QDateTime taken_at_time;
    while (query.next()) {
        QuestionRecord row;
        row.student = query.value(0).toString();
        row.exam_key = query.value(1).toString();
        row.mode = query.value(2).toString();
        row.question_id = query.value(3).toString();
        row.answer = query.value(4).toString();
        row.correct = query.value(5).toString();
        // The rows of a sitting share their time: it is read once per sitting.
        const QString taken_at = query.value(6).toString();
        if (taken_at != taken_at_text) {
            taken_at_text = taken_at;
            taken_at_time = timestamp_from(taken_at);
        }
        row.taken_at = taken_at_time;
        row.attempt_number = query.value(7).toInt();
        if (!sitting.empty() && !same_sitting(sitting.front(), row)) {
            review_sitting(sitting);
            sitting.clear();
        }
        sitting.push_back(std::move(row));
    }
    if (query.lastError().isValid())
        return fail(query, failure);
    review_sitting(sitting);
    query.finish();

    QSqlQuery store(connection);
    if (!store.prepare(STORE_MEMORY))
        return fail(store, failure);
    for (const auto& [key, memory] : memories)
        if (!store_memory(store, key.first, memory, failure))
            return false;
    return true;
}

std::optional<QuestionMemory> question_memory(ProgressDb& db, const QString& student,
                                              const QString& question_id) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.prepare(SELECT_MEMORY))
        return std::nullopt;
    query.addBindValue(student);
    query.addBindValue(question_id);
    if (!query.exec())
        return std::nullopt;
    return read_memory(query);
}

std::optional<std::vector<DueQuestion>> due_questions(ProgressDb& db, const QString& student,
                                                      const QDateTime& now, int limit) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.prepare(due_table() +
                       QStringLiteral("SELECT question_id, due FROM d WHERE due <= ?"
                                      " ORDER BY due, last_review, question_id LIMIT ?")))
        return std::nullopt;
    if (!bind_due_table(query, db, student, now.date()))
        return std::nullopt;
    query.addBindValue(day_text(now.date()));
    query.addBindValue(std::max(0, limit));
    if (!query.exec())
        return std::nullopt;
    std::vector<DueQuestion> due;
    while (query.next())
        due.push_back(
            {query.value(0).toString(), QDate::fromString(query.value(1).toString(), Qt::ISODate)});
    return due;
}

std::optional<int> due_count(ProgressDb& db, const QString& student, const QDateTime& now) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.prepare(due_table() + QStringLiteral("SELECT count(*) FROM d WHERE due <= ?")))
        return std::nullopt;
    if (!bind_due_table(query, db, student, now.date()))
        return std::nullopt;
    query.addBindValue(day_text(now.date()));
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

std::optional<std::vector<Leech>> leeches(ProgressDb& db, const QString& student) {
    if (!db.is_open())
        return std::nullopt;
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT question_id, lapses FROM question_memory"
                                      " WHERE student = ? AND lapses >= ?"
                                      " ORDER BY lapses DESC, question_id")))
        return std::nullopt;
    query.addBindValue(student);
    query.addBindValue(LEECH_LAPSES);
    if (!query.exec())
        return std::nullopt;
    std::vector<Leech> found;
    while (query.next())
        found.push_back({query.value(0).toString(), query.value(1).toInt()});
    return found;
}

std::optional<QDate> exam_date(ProgressDb& db, const QString& student) {
    const std::optional<QString> value = student_setting(db, student, EXAM_DATE);
    if (!value)
        return std::nullopt;
    return QDate::fromString(*value, Qt::ISODate);
}

bool set_exam_date(ProgressDb& db, const QString& student, const QDate& date) {
    return date.isValid() ? set_student_setting(db, student, EXAM_DATE, day_text(date))
                          : clear_student_setting(db, student, EXAM_DATE);
}

std::optional<ExamOutlook> exam_outlook(ProgressDb& db, const QString& student,
                                        const QDateTime& now) {
    const std::optional<QDate> exam = exam_date(db, student);
    if (!exam || !exam->isValid())
        return std::nullopt;
    ExamOutlook outlook;
    outlook.days_left = static_cast<int>(now.date().daysTo(*exam));
    QSqlQuery query(db.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT count(*), coalesce(sum(stability >= ?), 0)"
                                      " FROM question_memory WHERE student = ?")))
        return std::nullopt;
    query.addBindValue(outlook.days_left);
    query.addBindValue(student);
    if (!query.exec() || !query.next())
        return std::nullopt;
    outlook.seen = query.value(0).toInt();
    outlook.learned = query.value(1).toInt();
    return outlook;
}

}  // namespace quelvo
