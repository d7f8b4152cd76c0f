#pragma once

// The exam journal: the exam in progress of each student, one row of the progress database's
// table exam_journal, so that a sitting survives a power cut, a crash or a closed window.
//
// ExamJournal is the synchronous table access on one ProgressDb connection (the thread that
// owns the connection). The portal reaches it through JournalClient (journal_client.h), which
// does the writes on the database's own thread.

#include "bank/bank_loader.h"
#include "bank/question_item.h"
#include "records/progress_db.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quelvo {

// What changes while the exam is taken.
struct JournalProgress {
    QString student;
    qint64 exam_token = 0;  // the sitting this belongs to
    std::vector<QString> answers;
    int current_index = 0;
    int time_left = 0;  // seconds
    QDateTime written_at;
    std::vector<int> flagged;  // the questions flagged for review, by index, ascending
};

// One sitting, as kept for resuming it.
struct JournalEntry {
    QString student;
    qint64 exam_token = 0;
    QString exam_key;
    QString mode;
    QuestionList questions;
    std::vector<QString> answers;  // one per question: "A".."D" or ""
    int current_index = 0;
    int attempt_number = 0;
    int time_left = 0;  // seconds
    QStringList real_exam_general_subjects;
    QString real_exam_profession_subject;
    // Set once the submission has begun to record the sitting in the statistics file; the
    // statistics then count `recorded_attempts` attempts at exam_key for this student.
    bool submitting = false;
    int recorded_attempts = 0;
    QDateTime written_at;
    std::vector<int> flagged;  // the questions flagged for review, by index, ascending

    int answered() const;
    JournalProgress progress() const;
};

// The JSON kept in the row: the questions themselves (not indices into a bank that may change).
QByteArray questions_to_json(const QuestionList& questions);
// Nothing, with the reason, when the text is not a list of well-formed question records.
std::optional<QuestionList> questions_from_json(const QByteArray& json, QString* problem);

class ExamJournal {
  public:
    // The largest sitting kept: more questions than any exam of the app has.
    static constexpr int MAX_QUESTIONS = 1000;
    // The longest time left accepted from a row.
    static constexpr int MAX_TIME_LEFT = 24 * 3600;

    ExamJournal(ProgressDb& db, LineSink sink);

    // Replaces the student's row with the whole entry.
    bool write(const JournalEntry& entry, ProgressDb::Durability durability);
    // Writes the moving parts of the student's sitting `exam_token`; false when the row holds
    // another sitting or none.
    bool write_progress(const JournalProgress& progress, ProgressDb::Durability durability);
    // Marks the sitting as being recorded (see JournalEntry::submitting) at the time `at`.
    bool mark_submitting(const QString& student, qint64 exam_token, int recorded_attempts,
                         const QDateTime& at);
    // The student's sitting. A row that cannot be read back as a sitting is deleted, with one
    // [WARN] line, and nothing is returned.
    std::optional<JournalEntry> read(const QString& student);
    // Deletes the student's row (only when it holds `exam_token`, when one is given).
    bool remove(const QString& student, std::optional<qint64> exam_token = std::nullopt);

  private:
    ProgressDb& db_;
    LineSink sink_;
};

}  // namespace quelvo
