/*
 * Holds the state of the exam being taken and changes it on request. Questions, answers and flags
 * sit in maps keyed by exam name, and current_subject selects the entry that the methods work on;
 * without it they report nothing and store nothing. begin() must therefore run before answers or
 * flags are recorded. Changes are made before the matching signal goes out, so a listener reads
 * the new state. begin(), forget() and clear_answers() emit no signal.
 */
#include "exam/sitting.h"

#include <algorithm>

namespace quelvo {

void Sitting::begin(SittingStart start) {
    const QString key = start.exam_key;
    // Gives one answer per question, padding with empty strings or cutting extras. It must come
    // before the questions are moved out, since their size is read here.
    start.answers.resize(start.questions.size());
    questions[key] = std::move(start.questions);
    answers[key] = std::move(start.answers);
    if (start.flagged.empty())
        flagged.erase(key);
    else
        flagged[key] = std::move(start.flagged);
    current_subject = key;
    current_mode = start.mode;
    current_question_index = start.question_index;
    current_attempt_number = start.attempt_number.value_or(0);
    // In other modes these two fields keep their earlier values.
    if (start.mode == MODE_REAL) {
        real_exam_general_subjects = std::move(start.real_exam_general_subjects);
        real_exam_profession_subject = std::move(start.real_exam_profession_subject);
    }
}

void Sitting::forget() {
    if (!current_subject)
        return;
    // The entries go first, as current_subject holds the key they are found by.
    questions.erase(*current_subject);
    answers.erase(*current_subject);
    flagged.erase(*current_subject);
    current_subject.reset();
}

void Sitting::clear_answers() {
    current_question_index = 0;
    if (!current_subject)
        return;
    answers[*current_subject] = std::vector<QString>(exam_questions().size());
    flagged.erase(*current_subject);
}

const QuestionList& Sitting::exam_questions() const {
    // An empty list that outlives the call, so a reference can be returned when there is no exam.
    static const QuestionList none;
    const auto it = current_subject ? questions.find(*current_subject) : questions.end();
    return it == questions.end() ? none : it->second;
}

const std::vector<QString>& Sitting::exam_answers() const {
    static const std::vector<QString> none;
    const auto it = current_subject ? answers.find(*current_subject) : answers.end();
    return it == answers.end() ? none : it->second;
}

int Sitting::question_count() const {
    return static_cast<int>(exam_questions().size());
}

// The pointer leads into the stored list, so do not keep it across begin() or forget().
const QuestionItem* Sitting::current_question() const {
    const QuestionList& list = exam_questions();
    if (current_question_index < 0 || current_question_index >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<std::size_t>(current_question_index)];
}

QString Sitting::answer_at(int index) const {
    const std::vector<QString>& list = exam_answers();
    return index >= 0 && index < static_cast<int>(list.size())
               ? list[static_cast<std::size_t>(index)]
               : QString();
}

int Sitting::attempted() const {
    const std::vector<QString>& list = exam_answers();
    // Answers beyond the last question are not counted: five answers to three questions are
    // checked up to the third.
    const std::size_t count = std::min(list.size(), exam_questions().size());
    return static_cast<int>(std::count_if(list.begin(),
                                          list.begin() + static_cast<std::ptrdiff_t>(count),
                                          [](const QString& answer) { return !answer.isEmpty(); }));
}

bool Sitting::record_answer(int index, const QString& letter) {
    if (!current_subject || index < 0 || index >= question_count())
        return false;
    auto& list = answers[*current_subject];
    const auto at = static_cast<std::size_t>(index);
    // A list shorter than the question set grows to hold the answer.
    if (at >= list.size())
        list.resize(exam_questions().size());
    // Compared before the assignment, or no change would ever be seen. Storing "B" over "B" emits
    // only answer_stored.
    const bool changed = list[at] != letter;
    list[at] = letter;
    if (changed)
        emit answer_recorded(index, letter);
    emit answer_stored(index);
    return true;
}

// The index is not checked; if it is out of range, current_question() returns nullptr.
void Sitting::move_to(int index) {
    current_question_index = index;
    emit moved(index);
}

bool Sitting::is_flagged(int index) const {
    if (!current_subject)
        return false;
    const auto it = flagged.find(*current_subject);
    return it != flagged.end() && it->second.count(index) > 0;
}

int Sitting::flagged_count() const {
    if (!current_subject)
        return 0;
    const auto it = flagged.find(*current_subject);
    return it == flagged.end() ? 0 : static_cast<int>(it->second.size());
}

std::vector<int> Sitting::flag_list() const {
    if (!current_subject)
        return {};
    const auto it = flagged.find(*current_subject);
    // The set is ordered, which makes the list ascending.
    return it == flagged.end() ? std::vector<int>()
                               : std::vector<int>(it->second.begin(), it->second.end());
}

void Sitting::toggle_flag(int index) {
    if (!current_subject || index < 0 || index >= question_count())
        return;
    auto& marks = flagged[*current_subject];
    // erase() returns how many it removed, so 0 means the question was unflagged and gets its flag
    // now.
    if (!marks.erase(index))
        marks.insert(index);
    emit flags_changed();
}

}  // namespace quelvo
