#pragma once

// One exam in progress: its questions, the student's answers and flags, the question shown,
// the attempt, the mode and the deadline of its clock. A sitting begins in one place
// (begin()); the screens read it and change it through its operations, and whatever keeps
// the sitting elsewhere (the journal) listens to its signals.

#include "bank/question_item.h"
#include "exam/exam_keys.h"

#include <QObject>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quelvo {

// Everything a sitting begins from: a new exam, or one resumed where it was left.
struct SittingStart {
    SittingStart(QString key, QString exam_mode, QuestionList exam_questions)
        : exam_key(std::move(key)),
          mode(std::move(exam_mode)),
          questions(std::move(exam_questions)) {}

    QString exam_key;  // the exam's display name; it becomes current_subject
    QString mode;
    QuestionList questions;
    std::optional<int> attempt_number;  // none: the portal counts the attempt
    std::vector<QString> answers;       // by question, "" = none; missing ones are none
    std::set<int> flagged;
    int question_index = 0;
    QStringList real_exam_general_subjects;  // REAL EXAM only
    QString real_exam_profession_subject;
};

class Sitting : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // The lists, flags and place of `start`'s exam replace those of any earlier exam of the
    // same name; the other fields take the start's values.
    void begin(SittingStart start);
    // The current exam ends and leaves nothing behind (a sample exam that is not kept).
    void forget();
    // Every answer and flag of the current exam cleared, back at its first question.
    void clear_answers();

    // The current exam's questions and answers (empty when no exam is set up). The answers
    // may be fewer than the questions: a missing one is no answer.
    const QuestionList& exam_questions() const;
    const std::vector<QString>& exam_answers() const;
    int question_count() const;
    const QuestionItem* current_question() const;  // nullptr when the index is outside
    QString answer_at(int index) const;            // "" when none
    int attempted() const;

    // Stores the answer of question `index`: answer_recorded follows when it changed, then
    // answer_stored in any case. False when there is no such question.
    bool record_answer(int index, const QString& letter);
    // The question shown is `index` now (moved follows, also when it stays the same).
    void move_to(int index);

    bool is_flagged(int index) const;
    int flagged_count() const;
    std::vector<int> flag_list() const;  // ascending
    void toggle_flag(int index);

    // ---- the state, under its design names ----
    // The questions and answers of every exam of the run, by the exam's display name.
    std::map<QString, QuestionList> questions;
    std::map<QString, std::vector<QString>> answers;  // "" = no answer
    std::optional<QString> current_subject;
    int current_question_index = 0;
    int current_attempt_number = 0;
    QString current_mode = MODE_PRACTICE;
    // The attempt's clock: its deadline on the steady clock, set at the attempt's first
    // showing and dropped when it is submitted.
    std::optional<qint64> _exam_deadline_ms;
    QStringList real_exam_general_subjects;
    QString real_exam_profession_subject;
    // The questions flagged for review in each exam, by index: part of the sitting (its file
    // keeps them), never of the statistics.
    std::map<QString, std::set<int>> flagged;

  signals:
    // An answer of the current exam changed: a choice of the student, stored at once.
    void answer_recorded(int question_index, const QString& letter);
    // The answer of a question was stored, changed or not (it is stored again before each move).
    void answer_stored(int question_index);
    // A question of the current exam was shown.
    void moved(int question_index);
    // A flag of the current exam was set or taken off.
    void flags_changed();
};

}  // namespace quelvo
