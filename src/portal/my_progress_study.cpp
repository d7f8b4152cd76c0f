// The study parts of My Progress: the questions due for review, the exam date and the run-up
// to it, the hard questions (answered wrong again and again) with their explanations, and the
// study sittings, which are no exam attempts and so stand apart from the scores above. Every
// figure here comes from the progress database through the client: each part says "Loading…"
// until its answer comes.

#include "exam/bank_text.h"
#include "portal/my_progress_screen.h"
#include "portal/student_portal.h"
#include "records/progress_client.h"
#include "widgets/flat_button.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvo {

namespace {

// Upper limit on the rows built for hard questions: with 35 found, rows 1 to 20 are made and the
// loop in add_hard_questions() stops there.
constexpr int HARD_QUESTIONS_SHOWN = 20;

// The buttons of these parts share one look through this function. A new button starts enabled, so
// a caller that must wait for an answer first disables or hides it itself.
QPushButton* action(const QString& text, const char* name, QWidget* parent) {
    FlatButton* button = action_button(text, QColor(0x00, 0x69, 0x5c), BASE_FONT(), 16, 6, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->set_disabled_colours(QColor(0x9e, 0x9e, 0x9e), QColor());
    button->set_focus_outline(2, Qt::black);
    return button;
}

// Only 1 takes the singular; 0 and the rest take the plural, e.g. "5 questions".
QString questions_text(int n) {
    return n == 1 ? QStringLiteral("1 question") : QStringLiteral("%1 questions").arg(n);
}

// With days_left 12, learned 1 and seen 40 this gives "12 days to your exam — 1 question learned
// of 40". The caller lets no negative days_left through, and on the exam day itself the text
// begins "0 days".
QString outlook_text(const ExamOutlook& o) {
    const QString days =
        o.days_left == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(o.days_left);
    return QStringLiteral("%1 to your exam — %2 %3 learned of %4")
        .arg(days)
        .arg(o.learned)
        .arg(o.learned == 1 ? QStringLiteral("question") : QStringLiteral("questions"))
        .arg(o.seen);
}

// A section's body: a box of rows that starts with "Loading…".
QVBoxLayout* section(QWidget* parent, QVBoxLayout* body, const QString& title, const char* name,
                     QWidget*& box) {
    body->addSpacing(6);
    body->addWidget(MyProgressScreen::text_line(title, BASE_FONT_BOLD(), parent));
    // The box joins the body now, before its rows are known, so the section keeps its place on the
    // screen whenever its answer comes. The caller gets it through the reference, to be the parent
    // of the rows, and gets the layout to add them to as the return value.
    box = new QWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    body->addWidget(box);
    return rows;
}

}  // namespace

// Builds the label and button hidden and reveals them together once the count is known to be above
// zero, so a student with nothing due sees neither.
void QUELVO_PRO::_add_review_due(QWidget* parent, QBoxLayout* row) {
    auto* due =
        MyProgressScreen::text_line(QString(), BASE_FONT_BOLD(), parent, "review_due_label");
    due->setWordWrap(false);
    due->hide();
    auto* start = action(QStringLiteral("Start review"), "start_review_button", parent);
    start->hide();
    row->addWidget(due);
    row->addWidget(start);
    connect(start, &QPushButton::clicked, this, [this] { start_review(); });
    // The answer comes later, when the button may be gone: a QPointer reads null once its widget
    // is deleted.
    _progress_client()->due_count(
        ProgressClient::student_key(student_name), now(), due,
        [due, start = QPointer<QPushButton>(start)](std::optional<int> n) {
            // No answer, a count of zero or less, or a deleted button leaves the row as it is,
            // with nothing shown. A count of 3 gives "Review due: 3 questions".
            if (!n || *n <= 0 || !start)
                return;
            due->setText(QStringLiteral("Review due: ") + questions_text(*n));
            due->show();
            start->show();
        });
}

// Each part appends itself to the body, so the order of these calls is the order on the screen.
// The parts ask their own questions and fill themselves in separately, so none waits for another.
// The review row is built by the portal, which also starts the review.
void MyProgressScreen::add_study_sections(QVBoxLayout* body) {
    // ---- review due ----
    auto* review_row = new QHBoxLayout;
    review_row->setSpacing(8);
    portal_._add_review_due(content_, review_row);
    review_row->addStretch(1);
    body->addSpacing(6);
    body->addLayout(review_row);

    add_exam_date(body);
    add_hard_questions(body);
    add_study_sittings(body);
}

// The exam date and the run-up to it.
void MyProgressScreen::add_exam_date(QVBoxLayout* body) {
    // The controls are made disabled and the kept date is asked for; its answer enables them and
    // asks for the outlook. Later the Set and Clear buttons both go through keep, which stores the
    // change and then asks for the outlook again.
    auto* date_row = new QHBoxLayout;
    date_row->setSpacing(8);
    auto* date =
        labelled_field<QDateEdit>(QStringLiteral("Exam date:"), "exam_date_edit", date_row);
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // No day before today can be picked. Today comes from the portal's clock, as do the other
    // times used here.
    date->setMinimumDate(portal_.now().date());
    // A proposal only: it is stored when "Set exam date" is clicked, and gives way to the kept
    // date if there is one.
    date->setDate(portal_.now().date().addDays(30));
    date->setEnabled(false);  // until the date kept is known
    auto* set = action(QStringLiteral("Set exam date"), "set_exam_date_button", content_);
    auto* clear = action(QStringLiteral("Clear exam date"), "clear_exam_date_button", content_);
    // A click before the answer would write the proposed date over the one already kept.
    set->setEnabled(false);
    clear->setEnabled(false);
    date_row->addWidget(set);
    date_row->addWidget(clear);
    date_row->addStretch(1);
    body->addSpacing(6);
    body->addLayout(date_row);
    auto* outlook = text_line(QString(), BASE_FONT(), content_, "exam_outlook_label");
    outlook->hide();
    body->addWidget(outlook);

    // This is copied into the callbacks below and may run long after this method has returned, so
    // it holds the label by QPointer and asks the client afresh each time.
    const auto show_outlook = [this, outlook = QPointer<QLabel>(outlook)] {
        if (!outlook)
            return;
        client_.exam_outlook(student_, portal_.now(), outlook,
                             [outlook](std::optional<ExamOutlook> o) {
                                 // Without an answer, or with the exam in the past (days_left of
                                 // -1 or less), the line is emptied and hidden, which also takes
                                 // away a text shown earlier.
                                 const bool ahead = o && o->days_left >= 0;
                                 outlook->setText(ahead ? outlook_text(*o) : QString());
                                 outlook->setVisible(ahead);
                             });
    };
    client_.exam_date(student_, date,
                      [date, set = QPointer<QPushButton>(set), clear = QPointer<QPushButton>(clear),
                       show_outlook](std::optional<QDate> kept) {
                          // An invalid QDate means that no date is kept, the same value that keep
                          // passes on to clear it. The proposed date then stays in the field.
                          if (kept && kept->isValid())
                              date->setDate(*kept);
                          // The field and "Set exam date" are enabled even when no date came back,
                          // or a first date could not be entered. "Clear exam date" needs a valid
                          // one to clear.
                          date->setEnabled(true);
                          if (set)
                              set->setEnabled(true);
                          if (clear)
                              clear->setEnabled(kept && kept->isValid());
                          show_outlook();
                      });
    // One path for both buttons: clearing sends an invalid QDate, setting sends the date in the
    // field. The outlook is asked for inside the answer and not straight after the call, so that
    // it is worked out after the change has been dealt with.
    const auto keep = [this, date = QPointer<QDateEdit>(date), clear = QPointer<QPushButton>(clear),
                       show_outlook](bool clearing) {
        if (!date)
            return;
        client_.set_exam_date(student_, clearing ? QDate() : date->date(), date,
                              [clear, clearing, show_outlook](std::optional<bool>) {
                                  if (clear)
                                      clear->setEnabled(!clearing);
                                  show_outlook();
                              });
    };
    connect(set, &QPushButton::clicked, this, [keep] { keep(false); });
    connect(clear, &QPushButton::clicked, this, [keep] { keep(true); });
}

// The questions answered wrong again and again, with their answers and explanations.
void MyProgressScreen::add_hard_questions(QVBoxLayout* body) {
    // section() sets this pointer, so it must run before the box is used as a parent or handed to
    // the client.
    QWidget* hard_box = nullptr;
    QVBoxLayout* hard_rows =
        section(content_, body, QStringLiteral("Hard questions"), "hard_questions", hard_box);
    QLabel* hard_loading = loading_label(hard_box);
    hard_rows->addWidget(hard_loading);
    client_.leeches(
        student_, hard_box,
        [this, hard_box, hard_rows, hard_loading](std::optional<std::vector<Leech>> got) {
            // Deleting the label also takes it out of the layout, so the rows start at the top.
            // The pointer is a plain one: this callback relies on being run once.
            delete hard_loading;
            std::vector<QString> ids;
            // No answer counts as an empty list. Only the ids are taken from the records; the
            // texts come from the full question bank.
            for (const Leech& leech : got.value_or(std::vector<Leech>()))
                ids.push_back(leech.question_id);
            const QuestionList hard = questions_by_ids(portal_.full_question_bank, ids);
            if (hard.empty())
                hard_rows->addWidget(
                    text_line(QStringLiteral("None yet: a question you answer wrong four times or "
                                             "more is listed here, with its explanation."),
                              BASE_FONT(), hard_box));
            QFont italic = BASE_FONT();
            italic.setItalic(true);
            // The limit is applied to the questions looked up, after the check for an empty list.
            for (std::size_t i = 0; i < hard.size() && i < HARD_QUESTIONS_SHOWN; ++i) {
                const QuestionItem& q = hard[i];
                // The first character of q.correct is the letter of the right option, from which
                // option() gets its text. q.correct must not be empty, as at(0) needs a character
                // to read.
                const QString answer = shown_bank_text(q.option(q.correct.at(0)));
                // The number goes in first, then the four texts in a single arg() call. That call
                // replaces its markers in one pass, so a "%1" or "%4" inside a question or answer
                // is shown as written and not filled in.
                auto* text =
                    text_line(QStringLiteral("%1. %2 (%3)\nAnswer: %4. %5")
                                  .arg(i + 1)
                                  .arg(shown_bank_text(q.question),
                                       q.source_subject.value_or(QString()), q.correct, answer),
                              BASE_FONT(), hard_box);
                text->setObjectName(QStringLiteral("hard_question_%1").arg(i + 1));
                hard_rows->addWidget(text);
                // Trimming first keeps an explanation of nothing but blanks from adding an empty
                // row.
                const QString why = shown_bank_text(q.explanation.trimmed());
                if (!why.isEmpty())
                    hard_rows->addWidget(text_line(why, italic, hard_box));
            }
        });
}

// The study sittings, apart from the exams.
void MyProgressScreen::add_study_sittings(QVBoxLayout* body) {
    // Built like the hard questions: a box with a loading label, replaced when the answer comes.
    // The callback needs no access to the screen object, since text_line() is static.
    QWidget* study_box = nullptr;
    QVBoxLayout* study_rows =
        section(content_, body, QStringLiteral("Study sittings (not exam attempts):"),
                "study_sittings", study_box);
    QLabel* study_loading = loading_label(study_box);
    study_rows->addWidget(study_loading);
    client_.study_sittings(
        student_, study_box,
        [study_box, study_rows, study_loading](std::optional<std::vector<StudySitting>> got) {
            delete study_loading;
            const std::vector<StudySitting> sittings = got.value_or(std::vector<StudySitting>());
            if (sittings.empty())
                study_rows->addWidget(text_line(
                    QStringLiteral("None yet: tick “Study mode” on the subject selection."),
                    BASE_FONT(), study_box));
            // Every sitting gets a row, in the order the client gives them; no limit applies here.
            for (std::size_t i = 0; i < sittings.size(); ++i) {
                const StudySitting& s = sittings[i];
                // With 18 correct of 25 questions the row ends in "18 right of 25", after the time
                // and the exam key.
                auto* text = text_line(
                    QStringLiteral("%1  %2: %3 right of %4")
                        .arg(s.taken_at.toString(QStringLiteral("yyyy-MM-dd HH:mm")), s.exam_key)
                        .arg(s.correct)
                        .arg(s.questions),
                    BASE_FONT(), study_box);
                text->setObjectName(QStringLiteral("study_sitting_%1").arg(i + 1));
                study_rows->addWidget(text);
            }
        });
}

}  // namespace quelvo
