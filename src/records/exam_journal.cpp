/*
 * Stores a student's unfinished exam sitting in the exam_journal table and reads it back. write()
 * puts down the whole sitting; write_progress() then updates only what changes while the student
 * works, until mark_submitting() closes the row to it, and remove() deletes it. Both updates need
 * a row that write() made for the same student and token. read() checks the size, the counters,
 * the exam and the subjects in that order, and its helpers share one `problem` text: empty means
 * that the row is good, anything else makes read() drop it.
 */
#include "records/exam_journal.h"

#include "bank/exam_names.h"
#include "records/timestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <limits>

namespace quelvo {

namespace {

// A row's texts larger than this are not read back (no sitting of the app comes near it).
constexpr qint64 MAX_TEXT_BYTES = 64LL * 1024 * 1024;

// True for exactly one capital letter from A to D; "", "a" and "AB" are not letters. The size is
// tested first, so that text[0] is not read from an empty string.
bool is_letter(const QString& text) {
    return text.size() == 1 && text[0] >= u'A' && text[0] <= u'D';
}

// Keeps one entry per question, so that positions still match: anything but a letter is written as
// "", the mark of an unanswered question. For example A, nothing, C becomes ["A","","C"].
QByteArray answers_to_json(const std::vector<QString>& answers) {
    QJsonArray array;
    for (const QString& answer : answers)
        array.append(is_letter(answer) ? answer : QString());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The reverse of answers_to_json, but strict: one bad entry refuses the whole list. `problem` must
// not be null here, unlike in questions_from_json. The isString() test is needed because
// toString() gives "" for a number or null, which would otherwise pass as an unanswered question.
std::optional<std::vector<QString>> answers_from_json(const QByteArray& json, QString* problem) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray()) {
        *problem = QStringLiteral("the answers are not a list");
        return std::nullopt;
    }
    std::vector<QString> answers;
    for (const QJsonValue& value : doc.array()) {
        const QString answer = value.toString();
        if (!value.isString() || (!answer.isEmpty() && !is_letter(answer))) {
            *problem = QStringLiteral("an answer is not one of A, B, C, D or none");
            return std::nullopt;
        }
        answers.push_back(answer);
    }
    return answers;
}

// write() stores this for every sitting, with an empty list and an empty name when no subjects
// were chosen, so read_real_exam_subjects can insist on both keys in any row.
QByteArray subjects_to_json(const QStringList& general, const QString& profession) {
    QJsonObject object;
    object[QStringLiteral("general")] = QJsonArray::fromStringList(general);
    object[QStringLiteral("profession")] = profession;
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Whether the student's row is small enough to be read (a row too large for any sitting is not
// loaded at all); nothing when there is no row or it cannot be measured.
std::optional<bool> row_fits(const QSqlDatabase& db, const QString& student) {
    QSqlQuery size(db);
    // length() of a text counts characters, so the casts to BLOB make it count bytes. ifnull keeps
    // one NULL column from turning the whole sum into NULL.
    size.prepare(QStringLiteral(
        "SELECT ifnull(length(CAST(questions AS BLOB)), 0) + "
        "ifnull(length(CAST(answers AS BLOB)), 0) + "
        "ifnull(length(CAST(real_exam_subjects AS BLOB)), 0) + "
        "ifnull(length(CAST(exam_key AS BLOB)), 0) + ifnull(length(CAST(mode AS BLOB)), 0) + "
        "ifnull(length(CAST(written_at AS BLOB)), 0) FROM exam_journal WHERE student = ?"));
    size.addBindValue(student);
    if (!size.exec() || !size.next())
        return std::nullopt;
    return size.value(0).toLongLong() <= MAX_TEXT_BYTES;
}

// The whole number in the column when it lies in low..high; otherwise nothing, and `problem`
// names it.
std::optional<qint64> whole_in(const QSqlQuery& query, int column, qint64 low, qint64 high,
                               const char* what, QString& problem) {
    const QVariant value = query.value(column);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // SQLite can hold a text in a number column, and toLongLong() would accept "12" as 12, so a
    // string is refused by its type.
    if (!ok || value.typeId() == QMetaType::QString || number < low || number > high) {
        problem = QStringLiteral("%1 is out of range").arg(QLatin1String(what));
        return std::nullopt;
    }
    return number;
}

// The sitting's token, current question, attempt, time left, submission mark and recorded
// count; false when any is out of range (`problem` names the last one that is).
bool read_counters(const QSqlQuery& query, JournalEntry& entry, QString& problem) {
    // The column numbers here and in read_exam follow the SELECT in ExamJournal::read; changing
    // that list means changing them too. All six values are checked before any is stored, so a
    // failure leaves the entry's counters as they were.
    constexpr qint64 LARGEST_INT = std::numeric_limits<int>::max();
    const auto token = whole_in(query, 0, std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max(), "the sitting", problem);
    // Only a first bound, as the number of questions is not known yet; read_exam compares the
    // index with the real list.
    const auto index =
        whole_in(query, 5, 0, ExamJournal::MAX_QUESTIONS - 1, "the current question", problem);
    const auto attempt = whole_in(query, 6, 1, LARGEST_INT, "the attempt number", problem);
    const auto time_left =
        whole_in(query, 7, 0, ExamJournal::MAX_TIME_LEFT, "the time left", problem);
    const auto submitting = whole_in(query, 9, 0, 1, "the submission mark", problem);
    const auto recorded = whole_in(query, 10, 0, LARGEST_INT, "the recorded count", problem);
    if (!token || !index || !attempt || !time_left || !submitting || !recorded)
        return false;
    entry.exam_token = *token;
    entry.current_index = static_cast<int>(*index);
    entry.attempt_number = static_cast<int>(*attempt);
    entry.time_left = static_cast<int>(*time_left);
    entry.submitting = *submitting == 1;
    entry.recorded_attempts = static_cast<int>(*recorded);
    return true;
}

// The exam's name and mode, its questions and one answer for each, the current question among
// them.
bool read_exam(const QSqlQuery& query, JournalEntry& entry, QString& problem) {
    // Runs after read_counters, because the last check below uses the current_index stored there.
    entry.exam_key = query.value(1).toString();
    entry.mode = query.value(2).toString();
    if (entry.exam_key.trimmed().isEmpty()) {
        problem = QStringLiteral("no exam name");
        return false;
    }
    if (!is_exam_mode(entry.mode)) {
        problem = QStringLiteral("an unknown mode");
        return false;
    }
    auto questions = questions_from_json(query.value(3).toString().toUtf8(), &problem);
    if (!questions)
        return false;
    entry.questions = std::move(*questions);
    auto answers = answers_from_json(query.value(4).toString().toUtf8(), &problem);
    if (!answers)
        return false;
    entry.answers = std::move(*answers);
    // Answers belong to questions by position alone, so lists of different lengths cannot be
    // matched up.
    if (entry.answers.size() != entry.questions.size()) {
        problem = QStringLiteral("%1 answers for %2 questions")
                      .arg(entry.answers.size())
                      .arg(entry.questions.size());
        return false;
    }
    // Indices start at 0: with 50 questions, 49 is the last one accepted and 50 is refused.
    if (entry.current_index >= static_cast<int>(entry.questions.size())) {
        problem = QStringLiteral("the current question is out of range");
        return false;
    }
    return true;
}

// The REAL EXAM's chosen subjects, kept as {"general": [...], "profession": "..."}.
bool read_real_exam_subjects(const QString& json, JournalEntry& entry, QString& problem) {
    const QJsonDocument subjects = QJsonDocument::fromJson(json.toUtf8());
    // No early return is needed for bad JSON: object() of such a document is empty, its values are
    // undefined, and toArray() then gives nothing to loop over, so `readable` is simply false.
    const QJsonValue general = subjects.object().value(QLatin1String("general"));
    const QJsonValue profession = subjects.object().value(QLatin1String("profession"));
    bool readable = subjects.isObject() && general.isArray() && profession.isString();
    for (const QJsonValue& subject : general.toArray()) {
        // Once false it stays false, so nothing is added after the first entry that is not a
        // string. Subjects added before it remain in the entry, which read() then discards.
        readable = readable && subject.isString();
        if (readable)
            entry.real_exam_general_subjects << subject.toString();
    }
    if (!readable) {
        problem = QStringLiteral("the REAL EXAM subjects are not readable");
        return false;
    }
    entry.real_exam_profession_subject = profession.toString();
    return true;
}

}  // namespace

// Counts the questions that hold a letter; an empty answer adds nothing.
int JournalEntry::answered() const {
    int count = 0;
    for (const QString& answer : answers)
        count += is_letter(answer) ? 1 : 0;
    return count;
}

JournalProgress JournalEntry::progress() const {
    return {student, exam_token, answers, current_index, time_left, written_at, flagged};
}

// Options are stored under their letters and not as a list, so reading them back does not depend
// on their order. A question without a source subject gets no such key, which questions_from_json
// accepts as "none".
QByteArray questions_to_json(const QuestionList& questions) {
    QJsonArray array;
    for (const QuestionItem& item : questions) {
        QJsonObject options;
        for (int i = 0; i < 4; ++i)
            options[QLatin1String(OPTION_LETTERS[static_cast<std::size_t>(i)])] =
                item.options[static_cast<std::size_t>(i)].text();
        QJsonObject object;
        object[QStringLiteral("question")] = item.question.text();
        object[QStringLiteral("options")] = options;
        object[QStringLiteral("correct")] = item.correct;
        if (item.source_subject)
            object[QStringLiteral("source_subject")] = *item.source_subject;
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Accepts the whole list or nothing: the first bad record ends the reading. A caller that does not
// want the reason may pass null, and the text then goes to a local string.
std::optional<QuestionList> questions_from_json(const QByteArray& json, QString* problem) {
    QString ignored;
    if (!problem)
        problem = &ignored;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        *problem = QStringLiteral("the questions are not a JSON list");
        return std::nullopt;
    }
    const QJsonArray array = doc.array();
    // An empty list is refused as well, with the text "0 questions", since a current question
    // could not exist in it.
    if (array.isEmpty() || array.size() > ExamJournal::MAX_QUESTIONS) {
        *problem = QStringLiteral("%1 questions").arg(array.size());
        return std::nullopt;
    }
    QuestionList questions;
    questions.reserve(static_cast<std::size_t>(array.size()));
    for (qsizetype n = 0; n < array.size(); ++n) {
        const QJsonObject object = array[n].toObject();
        const QJsonValue text = object.value(QLatin1String("question"));
        const QJsonValue options = object.value(QLatin1String("options"));
        const QJsonValue correct = object.value(QLatin1String("correct"));
        const QJsonValue source = object.value(QLatin1String("source_subject"));
        *problem = QStringLiteral("question %1 is not a question record").arg(n + 1);
        // The message for this question is set before its checks, so both this return and the one
        // in the options loop leave it in place. It counts from 1: a fault at n = 2 is reported as
        // question 3.
        if (!array[n].isObject() || !text.isString() || text.toString().trimmed().isEmpty() ||
            !options.isObject() || !correct.isString() || !is_letter(correct.toString()) ||
            !(source.isUndefined() || source.isString()))
            return std::nullopt;
        QuestionItem item;
        item.question = text.toString();
        item.correct = correct.toString();
        const QJsonObject option_object = options.toObject();
        for (std::size_t i = 0; i < 4; ++i) {
            const QJsonValue option = option_object.value(QLatin1String(OPTION_LETTERS[i]));
            if (!option.isString())
                return std::nullopt;
            item.options[i] = option.toString();
        }
        if (source.isString())
            item.source_subject = source.toString();
        questions.push_back(std::move(item));
    }
    // Clears the message set in the loop for the last question. read() takes any text in `problem`
    // as a failure, so without this line it would drop a good row.
    problem->clear();
    return questions;
}

ExamJournal::ExamJournal(ProgressDb& db, LineSink sink) : db_(db), sink_(std::move(sink)) {}

// Writes every column from the entry, the submission mark included, so unlike write_progress it
// can replace a row that is already marked. The JSON texts are built first, to keep the
// transaction down to the one statement.
bool ExamJournal::write(const JournalEntry& entry, ProgressDb::Durability durability) {
    const QByteArray questions = questions_to_json(entry.questions);
    const QByteArray answers = answers_to_json(entry.answers);
    const QByteArray subjects =
        subjects_to_json(entry.real_exam_general_subjects, entry.real_exam_profession_subject);
    return db_.transaction(
        [&](QSqlDatabase& connection) {
            QSqlQuery query(connection);
            query.prepare(QStringLiteral(
                "INSERT OR REPLACE INTO exam_journal (student, exam_token, exam_key, mode, "
                "questions, answers, current_index, attempt_number, time_left, "
                "real_exam_subjects, submitting, recorded_attempts, written_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // Thirteen values bound by position: their order must stay that of the column list
            // above.
            query.addBindValue(entry.student);
            query.addBindValue(entry.exam_token);
            query.addBindValue(entry.exam_key);
            query.addBindValue(entry.mode);
            query.addBindValue(QString::fromUtf8(questions));
            query.addBindValue(QString::fromUtf8(answers));
            query.addBindValue(entry.current_index);
            query.addBindValue(entry.attempt_number);
            query.addBindValue(entry.time_left);
            query.addBindValue(QString::fromUtf8(subjects));
            query.addBindValue(entry.submitting ? 1 : 0);
            query.addBindValue(entry.recorded_attempts);
            query.addBindValue(timestamp_text(entry.written_at));
            return query.exec();
        },
        durability);
}

// Leaves the questions alone, so a save during the exam stays small. The WHERE clause makes a late
// save harmless: one from another sitting, or one that arrives after mark_submitting, matches no
// row and changes nothing.
bool ExamJournal::write_progress(const JournalProgress& progress,
                                 ProgressDb::Durability durability) {
    const QByteArray answers = answers_to_json(progress.answers);
    int rows = 0;
    const bool ok = db_.transaction(
        [&](QSqlDatabase& connection) {
            QSqlQuery query(connection);
            query.prepare(QStringLiteral(
                "UPDATE exam_journal SET answers = ?, current_index = ?, time_left = ?, "
                "written_at = ? WHERE student = ? AND exam_token = ? AND submitting = 0"));
            query.addBindValue(QString::fromUtf8(answers));
            query.addBindValue(progress.current_index);
            query.addBindValue(progress.time_left);
            query.addBindValue(timestamp_text(progress.written_at));
            query.addBindValue(progress.student);
            query.addBindValue(progress.exam_token);
            if (!query.exec())
                return false;
            rows = query.numRowsAffected();
            return true;
        },
        durability);
    // An UPDATE that matches no row still succeeds in SQL, so the row count tells whether the
    // progress was really stored.
    return ok && rows == 1;
}

// Unlike write_progress it does not ask for submitting = 0, so a second call succeeds again and
// stores the newer count and time. False also when no row has this student and token.
bool ExamJournal::mark_submitting(const QString& student, qint64 exam_token, int recorded_attempts,
                                  const QDateTime& at) {
    int rows = 0;
    const bool ok = db_.transaction([&](QSqlDatabase& connection) {
        QSqlQuery query(connection);
        query.prepare(QStringLiteral(
            "UPDATE exam_journal SET submitting = 1, recorded_attempts = ?, written_at = ? "
            "WHERE student = ? AND exam_token = ?"));
        query.addBindValue(recorded_attempts);
        query.addBindValue(timestamp_text(at));
        query.addBindValue(student);
        query.addBindValue(exam_token);
        if (!query.exec())
            return false;
        rows = query.numRowsAffected();
        return true;
    });
    return ok && rows == 1;
}

// With a token only that sitting is deleted, so a newer one of the same student survives; without
// it, whatever the student has goes. True also when there was nothing to delete, as the result is
// only that of the statement.
bool ExamJournal::remove(const QString& student, std::optional<qint64> exam_token) {
    return db_.transaction([&](QSqlDatabase& connection) {
        QSqlQuery query(connection);
        if (exam_token) {
            query.prepare(
                QStringLiteral("DELETE FROM exam_journal WHERE student = ? AND exam_token = ?"));
            query.addBindValue(student);
            query.addBindValue(*exam_token);
        } else {
            query.prepare(QStringLiteral("DELETE FROM exam_journal WHERE student = ?"));
            query.addBindValue(student);
        }
        return query.exec();
    });
}

// Nothing is returned in two different cases. When the database is closed, a query fails or there
// is no row, the table is left untouched and nothing is reported; when a row is there but its
// content is bad, it is reported and deleted.
std::optional<JournalEntry> ExamJournal::read(const QString& student) {
    if (!db_.is_open())
        return std::nullopt;
    const std::optional<bool> fits = row_fits(db_.database(), student);
    if (!fits)
        return std::nullopt;
    // A row over the limit gets its problem here, which skips the SELECT below, so its large texts
    // are never loaded.
    QString problem = *fits ? QString() : QStringLiteral("the row is too large");
    JournalEntry entry;
    entry.student = student;
    if (problem.isEmpty()) {
        QSqlQuery query(db_.database());
        query.prepare(QStringLiteral(
            "SELECT exam_token, exam_key, mode, questions, answers, current_index, "
            "attempt_number, time_left, real_exam_subjects, submitting, recorded_attempts, "
            "written_at FROM exam_journal WHERE student = ?"));
        query.addBindValue(student);
        if (!query.exec() || !query.next())
            return std::nullopt;
        // The && order matters: each reader runs only if the one before it succeeded, and
        // `problem` keeps the text of the one that failed.
        if (read_counters(query, entry, problem) && read_exam(query, entry, problem) &&
            read_real_exam_subjects(query.value(8).toString(), entry, problem))
            entry.written_at = timestamp_from(query.value(11).toString());
        // Ends the SELECT now, so that it is no longer active on the table when remove() deletes
        // from it below.
        query.finish();
    }
    if (problem.isEmpty())
        return entry;

    sink_(QStringLiteral("[WARN] The unfinished exam of %1 in %2 cannot be read (%3); it is "
                         "dropped")
              .arg(student, db_.path(), problem));
    // Called without a token, because the token may be the very value that could not be read. Left
    // in place, the row would bring the same warning at each read.
    remove(student);
    return std::nullopt;
}

}  // namespace quelvo
