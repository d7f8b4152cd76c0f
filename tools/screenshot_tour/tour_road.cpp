/*
 * Plays a student's whole session on the real application and has the album save its screens. Each
 * stage starts on the screen where the one before it ended, so their order in run() is fixed. The
 * first two stages find the main window and the portal and leave them in window_ and portal_ for
 * the rest. Exams go through wait_for_exam_window(), answer_questions() and
 * submit_from_exam_window(), which also loads the answers for the message boxes that follow. A
 * step that fails throws TourError and ends the tour.
 */
#include "tour_road.h"
#include "portal/exam_screen.h"
#include "portal/review_screen.h"

#include "app/startup.h"
#include "paths/path_utils.h"
#include "portal/login_screen.h"
#include "portal/real_exam_dialog.h"
#include "portal/subject_selection_screen.h"
#include "screens/goodbye_screen.h"
#include "screens/splash_screen.h"
#include "tour_input.h"
#include "widgets/cell_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include <set>

namespace quelvo::tour {

namespace {

// Looks through the top-level widgets because the intro is a window of its own. Null means that it
// is not up yet, which lets splash_and_intro() poll with this function.
QWidget* loading_intro() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("loading_intro") && w->isVisible())
            return w;
    }
    return nullptr;
}

// Waits until `widget` keeps the same size for a moment, then lets the last paints run.
void settle(QWidget* widget) {
    // Starts as an invalid size, so the first pass always sees a change and starts the 400 ms of
    // quiet from there.
    QSize last;
    QElapsedTimer stable;
    stable.start();
    QElapsedTimer overall;
    overall.start();
    // After five seconds the wait ends without an error, so a window that never stops resizing is
    // taken as it is. If the last change is seen at 120 ms, the loop ends soon after 520 ms.
    while (overall.elapsed() < 5000) {
        wait(50);
        if (!widget)
            throw TourError("the window went away while settling");
        if (widget->size() != last) {
            last = widget->size();
            stable.restart();
        } else if (stable.elapsed() >= 400) {
            break;
        }
    }
    wait(200);
}

// Turns "A" into 0 and "C" into 2. An empty letter gives -1, which answer_questions() takes as
// leaving the question unanswered.
int letter_index(const QString& letter) {
    return letter.isEmpty() ? -1 : letter.front().unicode() - u'A';
}

// A letter other than `correct`, for an answer that is meant to be wrong.
QString wrong_letter(const QString& correct) {
    return correct == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
}

}  // namespace

// The boxes are the same object that main() puts into the portal's environment, so answers set
// here reach the boxes the application opens. next_day may be empty; the clock is then left alone.
TourRoad::TourRoad(ShotAlbum& album, std::shared_ptr<testing::ScriptedMessageBoxes> boxes,
                   std::function<void()> next_day)
    : album_(album), boxes_(std::move(boxes)), next_day_(std::move(next_day)) {}

// The order carries data as well as screens: my_progress() practises the mistakes made in
// practice_exam(), and study_mode() begins with the "Restart Exam" button of the results screen
// that my_progress() leaves open.
void TourRoad::run() {
    splash_and_intro();
    login_and_selection();
    practice_exam();
    simulation_exam();
    real_exam();
    my_progress();
    study_mode();
    goodbye();
}

// Shares the first two stages with run() and then goes to its own exam. It ends with that exam
// still open, without a submission or the goodbye screen.
void TourRoad::run_long_option() {
    // The screens on the way are the full tour's pictures: this road keeps only its own.
    road_shots_ = false;
    splash_and_intro();
    login_and_selection();
    long_option_question();
}

// Used only by the two stages that both tours share; the later ones call the album directly and
// are not affected by road_shots_. The result of save() can be ignored, since the album counts
// failures and main() turns them into its exit status.
void TourRoad::shot(QWidget* widget, const QString& name) {
    if (road_shots_)
        album_.save(widget, name);
}

void TourRoad::splash_and_intro() {
    // The start-up sequence of the application, up to its event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    window_ = new MainWindow();
    // The window deletes itself when it is closed, so nothing here deletes it, and goodbye() has
    // to watch it through a QPointer.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(QStringLiteral("QUELVO PRO"));
    window_->resize(900, 700);
    const auto icon_path = paths::find_app_icon();
    _apply_taskbar_icon(window_, icon_path);
    window_->hide();
    start_splash_flow(window_, icon_path);

    SplashScreen* splash = nullptr;
    // The splash is looked up again on every poll and kept in the captured pointer, so it is set
    // and visible once the wait returns.
    wait_until(
        [&] {
            splash = window_->findChild<SplashScreen*>();
            return splash && splash->isVisible();
        },
        QStringLiteral("the agreement splash"));
    settle(splash);
    auto* agree = child<QCheckBox>(splash, QStringLiteral("agree_checkbox"));
    // Ten pixels from the left edge at mid height is on the tick itself. The middle of a wide
    // check box can lie beyond its text, where a click has no effect.
    click(agree, QPoint(10, agree->height() / 2));
    if (!agree->isChecked())
        throw TourError("the agreement box did not take the tick");
    wait(600);  // the pulsing texts have started
    shot(splash, QStringLiteral("splash"));

    click(child<QPushButton>(splash, QStringLiteral("proceed_button")));
    wait_until([] { return loading_intro() != nullptr; }, QStringLiteral("the loading intro"));
    wait(400);
    shot(loading_intro(), QStringLiteral("loading"));
}

void TourRoad::login_and_selection() {
    // The portal and its login page may not exist yet at this point, so each pointer is tested
    // before the next is followed.
    wait_until(
        [&] {
            portal_ = window_ ? window_->findChild<QUELVO_PRO*>() : nullptr;
            return portal_ && portal_->login_screen() && portal_->login_screen()->isVisible();
        },
        QStringLiteral("the login page"));
    settle(window_);
    // Typed before the picture is taken, so that the login page is shown filled in.
    type(portal_->login_screen()->name_entry, QStringLiteral("Ada Obi"));
    shot(window_, QStringLiteral("login"));

    click(button(portal_, QStringLiteral("Start Exam")));
    wait_until(
        [&] {
            return portal_->subject_selection_screen() &&
                   portal_->subject_selection_screen()->isVisible();
        },
        QStringLiteral("the subject selection"));
    settle(window_);
    shot(window_, QStringLiteral("subject_selection"));
}

void TourRoad::wait_for_exam_window() {
    // The exam screen and its label are both checked for existence before visibility, since the
    // click that starts an exam may return before they are built. Callers read the sitting only
    // after this wait.
    wait_until(
        [&] {
            return portal_->_exam_screen && portal_->_exam_screen->question_text_label &&
                   portal_->_exam_screen->question_text_label->isVisible();
        },
        QStringLiteral("the exam window"));
    settle(window_);
}

// Answers the questions from index 0 up to but not including stop_at, and presses "Next Page"
// after each one, skipped or not. With 20 questions and a stop_at of 15, indexes 0 to 14 are
// handled and the window is left on index 15. A caller that wants to stay on the last question
// must therefore pass one less than the count.
void TourRoad::answer_questions(int stop_at, const std::function<QString(int)>& letter_for) {
    const int count = static_cast<int>(portal_->_exam_screen->nav_buttons.size());
    for (int i = 0; i < count && i < stop_at; ++i) {
        // Letters are chosen by index, so a page turn that was missed or doubled would put every
        // later answer on the wrong question. Checking on each round stops the tour at the first
        // slip.
        if (portal_->sitting().current_question_index != i)
            throw TourError("the exam window is not on question " + std::to_string(i + 1));
        const int option = letter_index(letter_for(i));
        if (option >= 0) {
            QRadioButton* radio =
                portal_->_exam_screen->option_rbs.at(static_cast<std::size_t>(option));
            click(radio);
            if (!radio || !radio->isChecked())
                throw TourError("an option click did not select it");
        }
        click(button(portal_, QStringLiteral("Next Page")));
    }
}

// Takes the replies to the message boxes in the order in which they will appear. They replace
// whatever was left from an earlier step.
void TourRoad::submit_from_exam_window(std::deque<bool> answers) {
    // The date moves on before the click, so that the submission already falls on the new day.
    // main() starts the clock on 7 March 2026, which puts the practice exam on 8 March, the
    // Simulation Exam on 9 March and the REAL EXAM on 10 March.
    if (next_day_)
        next_day_();
    // Must be in place before the click, because the boxes can open while the click is still being
    // handled.
    boxes_->answers = std::move(answers);
    click(button(portal_, QStringLiteral("Submit")));
}

void TourRoad::practice_exam() {
    // A pool of 20: the practice set is the whole pool, each question once.
    const QString subject = QStringLiteral("Financial Regulations");
    choose(portal_->subject_selection_screen()->general_combobox, subject);
    click(button(portal_, QStringLiteral("Start General Subject")));
    wait_for_exam_window();

    // Most questions answered, a few skipped (red), about four in five right.
    const QuestionList& exam = portal_->sitting().questions.at(subject);
    const std::set<int> skipped = {3, 9};
    // For 20 questions this stops at 15. Indexes 3 and 9 stay empty, and 4 and 14 get a wrong
    // letter; 9 would get one too, but the skip is tested first. That leaves 11 right answers, and
    // the last five questions have none.
    answer_questions(static_cast<int>(exam.size()) * 3 / 4, [&](int i) -> QString {
        if (skipped.count(i))
            return {};
        const QString correct = exam.at(static_cast<std::size_t>(i)).correct;
        return i % 5 == 4 ? wrong_letter(correct) : correct;
    });
    wait(300);
    album_.save(window_, QStringLiteral("exam_practice"));

    // Yes to "Review Answers": the review table.
    submit_from_exam_window({true});
    wait_until(
        [&] {
            return portal_->_review_screen && portal_->_review_screen->_review_table->isVisible();
        },
        QStringLiteral("the review table"));
    settle(window_);
    album_.save(window_, QStringLiteral("review"));

    // "Confirm Final Submit", Yes to both questions: the results screen.
    boxes_->answers = {true, true};
    // This second submission goes past submit_from_exam_window(), so the date does not move again:
    // the review and the final result belong to the same day.
    click(button(portal_, QStringLiteral("Confirm Final Submit")));
    wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("results_table")); },
               QStringLiteral("the results screen"));
    settle(window_);
    album_.save(window_, QStringLiteral("results_practice"));

    click(button(portal_, QStringLiteral("Review Results")));
    wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("score_details_table")); },
               QStringLiteral("the score details"));
    settle(window_);
    album_.save(window_, QStringLiteral("score_details"));

    click(button(portal_, QStringLiteral("Back to Results")));
    wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("results_table")); },
               QStringLiteral("the results screen again"));
    click(button(portal_, QStringLiteral("Restart Exam")));
    wait_until(
        [&] {
            return portal_->subject_selection_screen() &&
                   portal_->subject_selection_screen()->isVisible();
        },
        QStringLiteral("the subject selection after the restart"));
    settle(window_);
}

void TourRoad::simulation_exam() {
    click(button(portal_, QStringLiteral("Start Simulation Exam")));
    wait_for_exam_window();

    // Every question answered; those of the first two subjects met are all missed, so the
    // advice names them.
    const QuestionList& exam = portal_->sitting().questions.at(QStringLiteral("Simulation Exam"));
    // Collects different subject names in exam order and stops at two: for questions from X, X, Y
    // and Z it holds X and Y. Questions without a source subject share the empty name and count as
    // one subject.
    std::set<QString> weak;
    for (const QuestionItem& item : exam) {
        if (weak.size() == 2)
            break;
        weak.insert(item.source_subject.value_or(QString()));
    }
    const int count = static_cast<int>(exam.size());
    // Stops one short of the end so that the window stays on the last question. Its option is
    // clicked separately below, without a "Next Page" after it.
    answer_questions(count - 1, [&](int i) {
        const QuestionItem& item = exam.at(static_cast<std::size_t>(i));
        return weak.count(item.source_subject.value_or(QString())) ? wrong_letter(item.correct)
                                                                   : item.correct;
    });
    click(portal_->_exam_screen->option_rbs.at(
        static_cast<std::size_t>(letter_index(exam.back().correct))));

    // No to "Review Answers", Yes to both confirmations.
    submit_from_exam_window({false, true, true});
    wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("results_table")); },
               QStringLiteral("the results of the Simulation Exam"));
    settle(window_);
    album_.save(window_, QStringLiteral("results_simulation"));

    click(button(portal_, QStringLiteral("Restart Exam")));
    wait_until(
        [&] {
            return portal_->subject_selection_screen() &&
                   portal_->subject_selection_screen()->isVisible();
        },
        QStringLiteral("the subject selection after the Simulation Exam"));
    settle(window_);
}

void TourRoad::real_exam() {
    click(button(portal_, QStringLiteral("Open REAL EXAM Selection")));
    wait_until(
        [&] { return portal_->_real_exam_dialog && portal_->_real_exam_dialog->isVisible(); },
        QStringLiteral("the REAL EXAM selection"));
    // The portal's pointer has a more general type, and the cast gives access to the subject
    // records, the Profession list and the start button used below.
    auto* dialog = qobject_cast<RealExamDialog*>(portal_->_real_exam_dialog.data());
    if (!dialog)
        throw TourError("the REAL EXAM selection is not a RealExamDialog");
    settle(dialog);

    const QStringList general = {"Code of Conduct", "Computer Knowledge", "Leadership",
                                 "Public Service Rules"};
    // Names must match the dialog's records exactly. Each tick is checked after its click, so a
    // subject that was not taken ends the tour here and not later as a different exam.
    for (const QString& name : general) {
        QCheckBox* box = nullptr;
        for (const auto& record : dialog->general_records()) {
            if (record.name == name)
                box = record.box;
        }
        if (!box)
            throw TourError("no General subject " + name.toStdString());
        click(box, QPoint(8, box->height() / 2));
        if (!box->isChecked())
            throw TourError("ticking " + name.toStdString() + " did not take");
    }
    QListWidget* list = dialog->prof_list();
    const auto found = list->findItems(
        QStringLiteral("Information and Communication Technology Profession"), Qt::MatchExactly);
    // Anything but a single match stops the tour, and the message lists the entries that were
    // there, which shows whether the name has changed or the list is empty.
    if (found.size() != 1) {
        QStringList listed;
        for (int i = 0; i < list->count(); ++i)
            listed << list->item(i)->text();
        throw TourError("no such Profession among: " +
                        listed.join(QStringLiteral(", ")).toStdString());
    }
    // A list entry is not a widget of its own, so the click goes to the list's viewport at the
    // middle of the entry's rectangle.
    click(list->viewport(), list->visualItemRect(found.front()).center());
    wait(300);
    album_.save(dialog, QStringLiteral("real_exam_selection"));

    click(dialog->start_button());
    wait_for_exam_window();
    const QuestionList& exam = portal_->sitting().questions.at(QStringLiteral("REAL EXAM"));
    // Answers six questions, with only the third one wrong, and leaves the window on the seventh
    // for the picture. The remaining questions are submitted without an answer.
    answer_questions(6, [&](int i) {
        const QString correct = exam.at(static_cast<std::size_t>(i)).correct;
        return i == 2 ? wrong_letter(correct) : correct;
    });
    wait(1500);  // the summary line has scrolled a little
    album_.save(window_, QStringLiteral("exam_real"));

    submit_from_exam_window({false, true, true});
    wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("results_table")); },
               QStringLiteral("the results of the REAL EXAM"));
    settle(window_);
}

void TourRoad::my_progress() {
    const QString subject = QStringLiteral("Financial Regulations");
    // Expects the results screen and ends on My Progress, while practise() goes the other way. The
    // two must therefore be called in turn.
    const auto open_my_progress = [&] {
        click(button(portal_, QStringLiteral("Restart Exam")));
        wait_until(
            [&] {
                return portal_->subject_selection_screen() &&
                       portal_->subject_selection_screen()->isVisible();
            },
            QStringLiteral("the subject selection"));
        click(button(portal_, QStringLiteral("Open My Progress")));
        wait_until(
            [&] { return portal_->findChild<QWidget*>(QStringLiteral("my_progress_screen")); },
            QStringLiteral("My Progress"));
        settle(window_);
    };
    // 0: none answered, 1: every other one right, 2: all right.
    const auto practise = [&](int how) {
        choose(child<QComboBox>(portal_, QStringLiteral("mistakes_subject_combobox")), subject);
        click(child<QPushButton>(portal_, QStringLiteral("practise_mistakes_button")));
        wait_for_exam_window();
        // The key has to be the exact name of the sitting, including the long dash; at() throws
        // for any other spelling.
        const QuestionList& exam =
            portal_->sitting().questions.at(subject + QStringLiteral(" – Mistakes"));
        const int count = static_cast<int>(exam.size());
        answer_questions(count, [&](int i) -> QString {
            const QString correct = exam.at(static_cast<std::size_t>(i)).correct;
            if (how == 0)
                return {};
            // With how at 1, the even indexes are right and the odd ones wrong: of five questions,
            // 0, 2 and 4 are right and 1 and 3 are missed.
            return how == 2 || i % 2 == 0 ? correct : wrong_letter(correct);
        });
        submit_from_exam_window({false, true, true});
        wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("results_table")); },
                   QStringLiteral("the results of practising the mistakes"));
        settle(window_);
    };

    // The missed questions of the practice exam, practised twice: half right, then all right.
    open_my_progress();
    practise(1);
    open_my_progress();
    practise(2);
    open_my_progress();
    album_.save(window_, QStringLiteral("my_progress"));
    // Once more, to leave through the results screen.
    practise(0);
}

void TourRoad::study_mode() {
    // A study sitting of a General Subject: a wrong choice checked, with its marks and the
    // explanation; then My Progress with the review due, and the review itself.
    const QString subject = QStringLiteral("Computer Knowledge");
    click(button(portal_, QStringLiteral("Restart Exam")));
    wait_until(
        [&] {
            return portal_->subject_selection_screen() &&
                   portal_->subject_selection_screen()->isVisible();
        },
        QStringLiteral("the subject selection"));
    // child() throws at once if there is no such label, so the time limit here covers only a label
    // that exists but is still hidden.
    wait_until(
        [&] {
            auto* due = child<QWidget>(portal_, QStringLiteral("review_due_label"));
            return due && due->isVisible();
        },
        QStringLiteral("the review due"));
    // Study mode has to be ticked before the subject is started, as the steps below need the study
    // buttons of the exam window.
    click(child<QCheckBox>(portal_, QStringLiteral("study_mode_check")));
    choose(portal_->subject_selection_screen()->general_combobox, subject);
    settle(window_);
    album_.save(window_, QStringLiteral("subject_selection_study"));
    click(button(portal_, QStringLiteral("Start General Subject")));
    wait_for_exam_window();
    const QuestionList& exam = portal_->sitting().questions.at(subject);
    // Finds the first question whose explanation is more than blanks. With explanations "", " "
    // and "text" it stops at 2, so the button below is clicked twice. If none has a text, the last
    // question is used.
    std::size_t explained = 0;
    while (explained + 1 < exam.size() && exam[explained].explanation.trimmed().isEmpty())
        ++explained;
    for (std::size_t i = 0; i < explained; ++i)
        click(child<QPushButton>(portal_, QStringLiteral("study_next_button")));
    const QString wrong = wrong_letter(exam[explained].correct);
    // An option must be chosen before the check button is clicked, as the picture is to show that
    // choice marked.
    click(
        portal_->_exam_screen->option_rbs.at(static_cast<std::size_t>(letter_index(wrong))).data());
    click(child<QPushButton>(portal_, QStringLiteral("study_check_button")));
    wait(300);
    album_.save(window_, QStringLiteral("exam_study"));
    submit_from_exam_window({false, true, true});
    wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("results_table")); },
               QStringLiteral("the results of the study sitting"));
    settle(window_);

    click(button(portal_, QStringLiteral("Restart Exam")));
    wait_until(
        [&] {
            return portal_->subject_selection_screen() &&
                   portal_->subject_selection_screen()->isVisible();
        },
        QStringLiteral("the subject selection"));
    click(button(portal_, QStringLiteral("Open My Progress")));
    wait_until(
        [&] {
            auto* sittings = child<QWidget>(portal_, QStringLiteral("study_sitting_1"));
            return sittings && sittings->isVisible();
        },
        QStringLiteral("the study parts of My Progress"));
    // Scrolls to the end of the page so that its lower part is in the picture. settle() then gives
    // the scrolled page time to be painted.
    if (auto* canvas = child<QScrollArea>(portal_, QStringLiteral("my_progress_canvas")))
        canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->maximum());
    settle(window_);
    album_.save(window_, QStringLiteral("my_progress_study"));

    click(child<QPushButton>(portal_, QStringLiteral("start_review_button")));
    wait_for_exam_window();
    // The review is submitted with no answers at all; only its results screen is needed, because
    // goodbye() clicks "Exit" from there.
    submit_from_exam_window({false, true, true});
    wait_until([&] { return portal_->findChild<QWidget*>(QStringLiteral("results_table")); },
               QStringLiteral("the results of the review"));
    settle(window_);
}

void TourRoad::goodbye() {
    click(button(portal_, QStringLiteral("Exit")));
    GoodbyeScreen* screen = nullptr;
    wait_until(
        [&] {
            // window_ is tested on each poll, and the screen found is kept for the visibility test
            // in the same pass.
            screen = window_ ? window_->findChild<GoodbyeScreen*>() : nullptr;
            return screen && screen->isVisible();
        },
        QStringLiteral("the goodbye screen"));
    settle(window_);
    wait(500);  // a few frames of the animation
    album_.save(window_, QStringLiteral("goodbye"));

    // The goodbye screen closes the main window by itself.
    QPointer<MainWindow> window = window_;
    // A closed window may already be deleted, so isNull() has to come before isVisible(). Either
    // state counts as closed.
    wait_until([&] { return window.isNull() || !window->isVisible(); },
               QStringLiteral("the main window to close"), 8000);
}

void TourRoad::long_option_question() {
    // The Public Procurement Profession bank has the demo's longest options (over 130
    // characters): its practice exam, at the question that holds the longest one.
    const QString subject = QStringLiteral("Public Procurement Profession");
    choose(portal_->subject_selection_screen()->prof_combobox, subject);
    click(button(portal_, QStringLiteral("Start My Profession")));
    wait_for_exam_window();
    const QuestionList& exam = portal_->sitting().questions.at(subject);
    // Remembers the question and not the option; the letter is worked out again below. Only a
    // strictly longer text replaces the current one, so the first of several equally long options
    // wins. Length is counted in characters, not in drawn width.
    std::size_t longest = 0;
    qsizetype longest_length = -1;
    for (std::size_t i = 0; i < exam.size(); ++i) {
        for (const BankText& option : exam[i].options) {
            const qsizetype length = option.text().size();
            if (length > longest_length) {
                longest_length = length;
                longest = i;
            }
        }
    }
    // Guards the index into nav_buttons below, which is not checked by the operator itself.
    if (longest >= portal_->_exam_screen->nav_buttons.size())
        throw TourError("the exam has no question with options");
    // Jumps straight to the question by its numbered button, so no other question has to be
    // answered or passed on the way.
    click(portal_->_exam_screen->nav_buttons[longest]);
    if (portal_->sitting().current_question_index != static_cast<int>(longest))
        throw TourError("the numbered button did not open its question");
    // The student has chosen the long option: a click on the last line of its text.
    const QuestionItem& item = exam[longest];
    // Relies on the question having four options. With lengths 40, 135, 90 and 135 the result is
    // 1, the second option, since a tie does not replace the earlier one.
    int letter = 0;
    for (int l = 1; l < 4; ++l) {
        if (item.options[l].text().size() > item.options[letter].text().size())
            letter = l;
    }
    QRadioButton* radio = portal_->_exam_screen->option_rbs.at(static_cast<std::size_t>(letter));
    click(radio, QPoint(80, radio->height() - 14));
    // Shows that the lower part of a wrapped option takes a click too: if that click does not
    // select it, the tour fails before the picture is taken.
    if (!radio->isChecked())
        throw TourError("a click on the long option's text did not choose it");
    wait(300);
    album_.save(window_, QStringLiteral("exam_long_option"));
}

}  // namespace quelvo::tour
