// Study mode: a General Subject or Profession sitting (or a review of the questions due) with
// feedback at once. The student chooses an option and presses "Check" (or Enter): the right
// option is marked ✓ and a wrong choice ✗, the explanation appears under the options, and the
// answer is locked; "Next" moves on. The clock counts the time spent instead of down. At the
// end the results screen stands as after an exam, but the sitting is no exam attempt: only its
// per-question records are kept (mode "study"), never a line of the statistics file.

#include "centre/centre_sync.h"
#include "exam/bank_text.h"
#include "exam/exam_texts.h"
#include "portal/exam_screen.h"
#include "portal/student_portal.h"
#include "portal/subject_selection_screen.h"
#include "records/progress_client.h"
#include "records/scoring.h"
#include "widgets/accessibility.h"
#include "widgets/screen_keys.h"
#include "widgets/widget_colours.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvo {

namespace {

const QString RIGHT_MARK = QStringLiteral("✓ ");
const QString WRONG_MARK = QStringLiteral("✗ ");
const char* const PLAIN_STYLE = "study_plain_style";

// A marked option: its own background and a border of the mark's colour, the text kept dark
// (the row is disabled once checked, and must stay as readable as before).
QString marked_style(const char* background, const char* border) {
    return QStringLiteral(
               "QRadioButton { color: #111827; background-color: %1; border: 3px solid %2;"
               " padding: 7px 12px; }"
               "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px;"
               " border: 1px solid #64748B; background-color: white; }"
               "QRadioButton::indicator:checked { background-color: #CBD5E1;"
               " border: 4px solid #1F2937; width: 8px; height: 8px; }")
        .arg(QLatin1String(background), QLatin1String(border));
}

}  // namespace

bool QUELVO_PRO::_in_study() const {
    return sitting_.current_mode == MODE_STUDY;
}

// Under the options: the verdict and the explanation; under the card: "Check" and "Next".
void QUELVO_PRO::_add_study_bar(QFrame* content, QVBoxLayout* column) {
    if (!_exam_screen || !_exam_screen->question_area)
        return;
    QWidget* question_area = _exam_screen->question_area;
    auto* area_box = qobject_cast<QVBoxLayout*>(question_area->layout());
    const QLabel* text_label = _exam_screen->question_text_label;
    const int wrap = text_label ? text_label->maximumWidth() : 600;
    auto* verdict = new QLabel(question_area);
    verdict->setObjectName(QStringLiteral("study_verdict_label"));
    verdict->setTextFormat(Qt::PlainText);
    verdict->setFont(BASE_FONT_BOLD());
    verdict->setWordWrap(true);
    verdict->setMaximumWidth(wrap);
    verdict->hide();
    auto* explanation = new QLabel(question_area);
    explanation->setObjectName(QStringLiteral("study_explanation_label"));
    explanation->setTextFormat(Qt::PlainText);
    QFont italic = BASE_FONT();
    italic.setItalic(true);
    explanation->setFont(italic);
    set_text_colour(explanation, QColor("#1C2833"));
    explanation->setWordWrap(true);
    explanation->setMaximumWidth(wrap);
    explanation->hide();
    if (area_box) {
        area_box->addSpacing(10);
        area_box->addWidget(verdict);
        area_box->addSpacing(6);
        area_box->addWidget(explanation);
    }
    _study_verdict = verdict;
    _study_explanation = explanation;

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(40, 0, 40, 0);
    bar->addStretch(1);
    auto* check = new QPushButton(QStringLiteral("Check"), content);
    check->setObjectName(QStringLiteral("study_check_button"));
    check->setFont(BASE_FONT_BOLD());
    check->setToolTip(QStringLiteral("Key Enter: check the answer"));
    connect(check, &QPushButton::clicked, this, [this] { check_answer(); });
    auto* next = new QPushButton(QStringLiteral("Next"), content);
    next->setObjectName(QStringLiteral("study_next_button"));
    next->setFont(BASE_FONT_BOLD());
    connect(next, &QPushButton::clicked, this, [this] { _study_next(); });
    bar->addWidget(check);
    bar->addSpacing(12);
    bar->addWidget(next);
    bar->addStretch(1);
    column->addSpacing(6);
    column->addLayout(bar);
    _study_check_button = check;
    _study_next_button = next;

    // Enter checks; once checked, Enter moves on. (A focused push button takes Enter itself.)
    auto* keys = new ScreenKeys(content, master);
    const auto enter = [this] {
        if (boxes().any_open())
            return;
        if (_study_checked_now())
            _study_next();
        else
            check_answer();
    };
    keys->on(Qt::Key_Return, enter);
    keys->on(Qt::Key_Enter, enter);
}

// The close button during a study sitting: there is no sitting file to resume from, so the
// answers checked so far are kept as they are, and the rest of the sitting is given up.
void QUELVO_PRO::_bind_close_to_leave_study() {
    _bind_close_x_to([this] {
        if (!boxes().ask_yes_no(QStringLiteral("Leave Study Mode"),
                                QStringLiteral("Leave the study sitting? The answers you have "
                                               "checked are kept for My Progress.")) ||
            !master)
            return;
        _keep_checked_answers();
        QTimer::singleShot(0, master, [window = master] {
            if (window)
                window->close_for_good();
        });
    });
}

// The records of the checked questions only, as a sitting of their own.
void QUELVO_PRO::_keep_checked_answers() {
    const QuestionList& list = sitting_.exam_questions();
    QuestionList checked;
    std::vector<QString> given;
    for (std::size_t i = 0; i < list.size() && i < _study_checked.size(); ++i) {
        if (!_study_checked[i])
            continue;
        checked.push_back(list[i]);
        given.push_back(sitting_.answer_at(static_cast<int>(i)));
    }
    if (checked.empty())
        return;
    _record_study_rows(checked, given);
}

bool QUELVO_PRO::_study_checked_now() const {
    const auto index = static_cast<std::size_t>(std::max(0, sitting_.current_question_index));
    return index < _study_checked.size() && _study_checked[index];
}

void QUELVO_PRO::check_answer() {
    if (!_in_study() || _study_checked_now() || !sitting_.current_question())
        return;
    save_current_answer();
    _study_checked.resize(sitting_.exam_questions().size());
    _study_checked[static_cast<std::size_t>(sitting_.current_question_index)] = true;
    _show_study_state();
    if (_study_next_button && _study_next_button->hasFocus())
        announce_focus_again(_study_next_button);  // read again, with the verdict
    else if (_study_next_button)
        _study_next_button->setFocus(Qt::OtherFocusReason);
    // On a low screen the card scrolls: the verdict and the explanation are brought into view
    // once they are laid out.
    QTimer::singleShot(0, this, [this] {
        QWidget* area = _exam_screen ? _exam_screen->question_area.data() : nullptr;
        QWidget* last = _study_explanation && area && _study_explanation->isVisibleTo(area)
                            ? static_cast<QWidget*>(_study_explanation)
                            : static_cast<QWidget*>(_study_verdict);
        for (QWidget* w = last ? last->parentWidget() : nullptr; w; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(last, 0, 10);
                break;
            }
        }
    });
}

void QUELVO_PRO::_study_next() {
    if (!sitting_.current_subject)
        return;
    if (sitting_.current_question_index + 1 < sitting_.question_count())
        next_question();
    else
        confirm_submit();  // the last question: the end of the sitting, as with "Submit"
}

// The marks of the question shown: none and open before "Check", the verdict after it.
void QUELVO_PRO::_show_study_state() {
    const QuestionItem* shown = sitting_.current_question();
    if (!_in_study() || !shown)
        return;
    const QuestionItem& item = *shown;
    const bool checked = _study_checked_now();
    const QString chosen = selected_option;
    const std::vector<QPointer<QRadioButton>> no_rows;
    const auto& option_rbs = _exam_screen ? _exam_screen->option_rbs : no_rows;
    for (std::size_t i = 0; i < option_rbs.size() && i < 4; ++i) {
        QRadioButton* row = option_rbs[i];
        if (!row)
            continue;
        if (!row->property(PLAIN_STYLE).isValid())
            row->setProperty(PLAIN_STYLE, row->styleSheet());
        const QString letter = QString::fromLatin1(OPTION_LETTERS[i]);
        QString text = row->text();
        if (text.startsWith(RIGHT_MARK) || text.startsWith(WRONG_MARK))
            text = text.mid(RIGHT_MARK.size());
        const bool right = checked && letter == item.correct;
        const bool wrong = checked && !right && letter == chosen;
        row->setText(right ? RIGHT_MARK + text : wrong ? WRONG_MARK + text : text);
        row->setStyleSheet(right   ? marked_style("#DCFCE7", "#15803D")
                           : wrong ? marked_style("#FEE2E2", "#B91C1C")
                                   : row->property(PLAIN_STYLE).toString());
        row->setAccessibleDescription(right   ? QStringLiteral("right answer")
                                      : wrong ? QStringLiteral("your answer, wrong")
                                              : QString());
        row->setEnabled(!checked);
    }
    QString verdict;
    if (_study_verdict) {
        if (checked && chosen == item.correct)
            verdict = QStringLiteral("✓ Right: %1 is the answer.").arg(item.correct);
        else if (checked && chosen.isEmpty())
            verdict = QStringLiteral("✗ Not answered: the answer is %1.").arg(item.correct);
        else if (checked)
            verdict =
                QStringLiteral("✗ Wrong: the answer is %1, not %2.").arg(item.correct, chosen);
        _study_verdict->setText(verdict);
        set_text_colour(_study_verdict, QColor(chosen == item.correct ? "#15803D" : "#B91C1C"));
        _study_verdict->setVisible(checked);
    }
    if (_study_explanation) {
        const QString why = shown_bank_text(item.explanation);
        _study_explanation->setText(QStringLiteral("Explanation: ") + why);
        _study_explanation->setVisible(checked && !why.trimmed().isEmpty());
    }
    if (_study_check_button)
        _study_check_button->setEnabled(!checked);
    // "Check" hands the focus to "Next": a screen reader speaks the verdict and the explanation
    // with it, which it would not do for the labels' new texts.
    if (_study_next_button) {
        QString said = checked ? verdict : QString();
        if (checked && _study_explanation && !_study_explanation->isHidden())
            said += QLatin1Char(' ') + _study_explanation->text();
        _study_next_button->setAccessibleDescription(said);
    }
}

// The count-up: from the sitting's first showing; a return from the review goes on with it.
void QUELVO_PRO::_start_study_clock() {
    const bool continuing =
        std::exchange(_returning_to_exam, false) && _study_started_ms.has_value();
    sitting_._exam_deadline_ms.reset();
    remaining.reset();
    if (!continuing) {
        _study_started_ms = _monotonic_ms();
        _study_checked.clear();
    }
    QLabel* label = _exam_screen ? _exam_screen->timer_label.data() : nullptr;
    if (!label)
        return;
    const auto show = [this, label = QPointer<QLabel>(label)] {
        if (label && _study_started_ms)
            label->setText(QStringLiteral("Time spent: ") +
                           clock_text((_monotonic_ms() - *_study_started_ms) / 1000));
    };
    show();
    auto* tick = new QTimer(label);
    tick->setInterval(1000);
    connect(tick, &QTimer::timeout, label, show);
    tick->start();
}

// The end of a study sitting: its records go to the database's thread; the results stand.
void QUELVO_PRO::_finish_study_sitting() {
    const QuestionList& list = sitting_.exam_questions();
    const std::vector<QString>& given = sitting_.exam_answers();
    const ExamResult result = score_exam(list, given);
    _record_study_rows(list, given);
    _study_started_ms.reset();
    _study_checked.clear();
    show_results(result);
}

void QUELVO_PRO::_record_study_rows(const QuestionList& list, const std::vector<QString>& given) {
    QDateTime taken = now();
    taken = taken.addMSecs(-taken.time().msec());
    const QString key = sitting_.current_subject.value_or(QString());
    const AttemptHeader header{ProgressClient::student_key(student_name),
                               key,
                               MODE_STUDY,
                               key,
                               taken,
                               sitting_.current_attempt_number};
    auto rows = records_of_attempt(header, list, given);
    const auto [sitting_id, for_centre] = _centre_study_rows(rows);
    _progress_client()->record_sitting(
        std::move(rows), this,
        [this, sink = console(), key](std::optional<bool> kept) {
            if (!kept)
                sink(QStringLiteral("[ERROR] The answers of the study sitting of %1 could not be "
                                    "kept for My Progress")
                         .arg(key));
            else if (CentreSync* sync = _centre_sync())
                sync->wake();
        },
        sitting_id, for_centre);
}

void QUELVO_PRO::_start_study_sitting(const QString& key, QuestionList set) {
    SittingStart start{key, MODE_STUDY, std::move(set)};
    start.attempt_number = 1;
    _begin_sitting(std::move(start));
}

void QUELVO_PRO::start_review() {
    QWidget* asker = _my_progress_shown();
    if (QWidget* selection = subject_selection_screen();
        !asker && selection && selection->isVisibleTo(window()))
        asker = selection;
    if (!asker)
        asker = this;
    _progress_client()->due_questions(
        ProgressClient::student_key(student_name), now(), REVIEW_SIZE, asker,
        [this, asker = QPointer<QWidget>(asker)](std::optional<std::vector<DueQuestion>> due) {
            if (!asker || !asker->isVisibleTo(window()))
                return;
            std::vector<QString> ids;
            for (const DueQuestion& d : due.value_or(std::vector<DueQuestion>()))
                ids.push_back(d.question_id);
            QuestionList set = questions_by_ids(full_question_bank, ids);
            if (set.empty()) {
                boxes().info(QStringLiteral("Review"),
                             QStringLiteral("No questions are due for review now."));
                return;
            }
            _start_study_sitting(REVIEW_KEY, std::move(set));
        });
}

}  // namespace quelvo
