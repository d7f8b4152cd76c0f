// One run of the real application on the shipped demo bank, driven with clicks and keys from
// the agreement splash screen to the goodbye screen: a practice exam with the whole review
// road, score details and both reports, then a Simulation Exam and a REAL EXAM, and finally
// the statistics file that the three exams leave behind. Every click and key goes through the
// window system (the widget's QWindow), so a window left blocked by a modal one fails here
// exactly as it would for a student.

#include "app/startup.h"
#include "paths/path_utils.h"
#include "portal/login_screen.h"
#include "portal/real_exam_dialog.h"
#include "portal/review_screen.h"
#include "portal/subject_selection_screen.h"
#include "screens/goodbye_screen.h"
#include "screens/splash_screen.h"
#include "tests/gui/results/results_test_helpers.h"
#include "tests/support/portal_fixture.h"
#include "tests/support/table_access.h"
#include "tests/support/window_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <numeric>

using namespace quelvo;
using namespace quelvo::testing;

// Clicks a widget that must be there, through its window; the calling step ends when it is
// not there.
#define CLICK(widget_expression)                        \
    do {                                                \
        QWidget* clicked_widget_ = (widget_expression); \
        QVERIFY2(clicked_widget_, #widget_expression);  \
        click_through_window(clicked_widget_);          \
    } while (0)

// Runs a step of the road and stops the test case when it failed.
#define STEP(call)                      \
    do {                                \
        call;                           \
        if (QTest::currentTestFailed()) \
            return;                     \
    } while (0)

namespace {

const QDateTime CLOCK(QDate(2026, 3, 7), QTime(14, 5, 9));
const QString STUDENT = QStringLiteral("Ada Obi");
const QString PRACTICE_SUBJECT = QStringLiteral("Leadership");
const QString SIMULATION = QStringLiteral("Simulation Exam");
const QString REAL = QStringLiteral("REAL EXAM");
const QStringList REAL_GENERAL = {"Code of Conduct", "Computer Knowledge", "Leadership",
                                  "Public Service Rules"};
const QString REAL_PROFESSION = QStringLiteral("Nursing Profession");

struct Figures {
    int total = 0;
    int attempted = 0;
    int correct = 0;
    int wrong = 0;
    int score = 0;  // the whole part of correct * 100 / total
};

Figures figures(int total, int attempted, int correct) {
    return {total, attempted, correct, attempted - correct, correct * 100 / total};
}

// Every real message box that comes up is noted and closed. The portal's boxes are scripted,
// and the splash screen warns only when the agreement is not ticked: the run must show none.
class StrayBoxWatcher : public QObject {
    Q_OBJECT
  public:
    QStringList seen;

    StrayBoxWatcher() {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (box && box->isVisible()) {
                    seen << box->windowTitle() + QStringLiteral(": ") + box->text();
                    box->done(QMessageBox::No);
                }
            }
        });
        timer_.start();
    }

  private:
    QTimer timer_;
};

int letter_index(const QString& letter) {
    return letter.size() == 1 ? letter[0].unicode() - u'A' : -1;
}

QString letter_at(int index) {
    return QString(QChar(u'A' + index));
}

QString text_of(QUELVO_PRO* p, const char* name) {
    auto* label = find<QLabel>(p, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QStringList titles(const ScriptedMessageBoxes& boxes) {
    QStringList list;
    for (const auto& shown : boxes.shown)
        list << shown.title;
    return list;
}

const nlohmann::ordered_json* member(const nlohmann::ordered_json& node, const QString& key) {
    if (!node.is_object())
        return nullptr;
    const auto it = node.find(key.toStdString());
    return it == node.end() ? nullptr : &*it;
}

}  // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

  private slots:
    void from_splash_to_goodbye();

  private:
    QString documents() const { return home_.path() + QStringLiteral("/Documents"); }
    QString stats_dir() const { return home_.path() + QStringLiteral("/work"); }
    QStringList leftovers() const {
        return {documents() + QStringLiteral("/QUELVO_Summary_Ada_Law_20260301_101010.pdf.part"),
                stats_dir() + QStringLiteral("/quelvo_stats.json.k3Rt9Q")};
    }
    QUELVO_PRO* portal() const {
        return window_ ? window_->findChild<QUELVO_PRO*>(QStringLiteral("QUELVO_PRO"),
                                                         Qt::FindDirectChildrenOnly)
                       : nullptr;
    }
    QWidget* keys() const { return window_.data(); }

    void start_and_log_in();
    void choose_general_subject(const QString& subject);
    void answer_current(bool right);
    void answer_current_by_key();
    void submit_through_the_three_questions();
    void check_results(const QString& subject, const Figures& expected, const QString& score_text);
    void practice_exam();
    void score_details_and_reports();
    void simulation_exam();
    void real_exam();
    void exit_through_goodbye();
    void check_statistics_file();
    void check_log_file_and_leftovers();

    QTemporaryDir home_;
    std::shared_ptr<ScriptedMessageBoxes> boxes_ = std::make_shared<ScriptedMessageBoxes>();
    QStringList opened_;
    QPointer<MainWindow> window_;
    std::unique_ptr<QSignalSpy> closed_;
    StrayBoxWatcher stray_boxes_;
    Figures practice_, simulation_, real_;
};

void TestEndToEnd::from_splash_to_goodbye() {
    STEP(start_and_log_in());
    STEP(practice_exam());
    STEP(score_details_and_reports());
    STEP(simulation_exam());
    STEP(real_exam());
    STEP(exit_through_goodbye());
    STEP(check_statistics_file());
    STEP(check_log_file_and_leftovers());

    // The questions of the three submission roads, in order, and no other box at all.
    const QStringList road = {"Review Answers", "Final Confirmation", "Submit Exam"};
    QCOMPARE(titles(*boxes_),
             QStringList({"Review Answers", "Review Answers"}) + road + road + road);
    for (const auto& shown : boxes_->shown)
        QCOMPARE(shown.kind, QStringLiteral("question"));
    QCOMPARE(boxes_->shown.front().text,
             STUDENT + ", do you want to review your answers before final submission?");
    QCOMPARE(stray_boxes_.seen, QStringList());
}

void TestEndToEnd::start_and_log_in() {
    QVERIFY(home_.isValid());
    const QString source = qEnvironmentVariable("QUELVO_SOURCE_DIR");
    QVERIFY2(QFileInfo(source + QStringLiteral("/assets/Leadership.json")).isFile(),
             qPrintable(source));
    paths::override_base_dir({source, std::nullopt});
    QVERIFY(QDir().mkpath(documents()));
    QVERIFY(QDir().mkpath(stats_dir()));
    // What a run killed while writing leaves: a report's part and the statistics' temporary.
    for (const QString& leftover : leftovers()) {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"half");
        file.flush();
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }

    PortalEnvironment environment;
    environment.boxes = boxes_;
    environment.clock = [] { return CLOCK; };
    environment.seed = 20260307;
    environment.stats_dir = stats_dir();
    environment.documents_dir = documents();
    environment.open_file = [this](const QString& path) { opened_ << path; };
    set_portal_environment(environment);

    // The start-up of start_app, without its event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* window = new MainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window_ = window;
    closed_ = std::make_unique<QSignalSpy>(window, &MainWindow::closed);
    window->setWindowTitle(QStringLiteral("QUELVO PRO"));
    window->resize(900, 700);
    const auto icon = paths::find_app_icon();
    QVERIFY(icon);
    _apply_taskbar_icon(window, icon);
    window->hide();
    start_splash_flow(window, icon);

    // The agreement: tick the box, then "Proceed".
    QPointer<SplashScreen> splash = window->findChild<SplashScreen*>();
    QVERIFY(splash && splash->isVisible());
    QVERIFY(!window->isVisible());
    auto* agree = splash->findChild<QCheckBox*>(QStringLiteral("agree_checkbox"));
    CLICK(agree);
    QVERIFY(agree->isChecked());
    CLICK(splash->findChild<QPushButton*>(QStringLiteral("proceed_button")));
    QTRY_VERIFY(splash.isNull());
    QCOMPARE(stray_boxes_.seen, QStringList());  // no "Agreement required" warning

    // The loading intro, then the portal with the login page in the main window.
    QTRY_VERIFY_WITH_TIMEOUT(portal() && portal()->login_screen(), 10000);
    QVERIFY(window->isVisible());
    QUELVO_PRO* p = portal();
    CLICK(p->login_screen()->name_entry);
    type_through_window(p->login_screen()->name_entry, STUDENT);
    QCOMPARE(p->login_screen()->name_entry->text(), STUDENT);
    CLICK(find_button(p, QStringLiteral("Start Exam")));
    QCOMPARE(p->student_name, STUDENT);
    QVERIFY(p->subject_selection_screen());
    // The shipped demo bank: 20 General subjects and 6 Professions with questions.
    int general = 0;
    int professions = 0;
    for (const auto& [subject, list] : p->full_question_bank) {
        if (!list.empty())
            ++(p->all_professional_subjects.contains(subject) ? professions : general);
    }
    QCOMPARE(general, 20);
    QCOMPARE(professions, 6);
}

// Narrows the General list with its search field and "Filter", then takes the one entry
// left from the opened list with the keys. (A click on an entry this soon after the list
// opened would be taken for the end of the opening click.)
void TestEndToEnd::choose_general_subject(const QString& subject) {
    QUELVO_PRO* p = portal();
    QComboBox* combo = p->subject_selection_screen()->general_combobox;
    QVERIFY(combo && p->subject_selection_screen()->general_search_var);
    CLICK(p->subject_selection_screen()->general_search_var);
    type_through_window(p->subject_selection_screen()->general_search_var, subject);
    CLICK(find_button(find<QWidget>(p, QStringLiteral("general_row")), QStringLiteral("Filter")));
    QCOMPARE(combo->count(), 2);  // the empty entry and the subject
    QCOMPARE(combo->itemText(1), subject);
    CLICK(combo);  // opens the list
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    key_through_window(view, Qt::Key_Down);
    key_through_window(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(p->general_subject_var(), subject);
}

// Clicks the option that answers the current question right, or a wrong one.
void TestEndToEnd::answer_current(bool right) {
    QUELVO_PRO* p = portal();
    const QString key = p->sitting().current_subject.value_or(QString());
    const auto index = static_cast<std::size_t>(p->sitting().current_question_index);
    const int correct = letter_index(p->sitting().questions.at(key).at(index).correct);
    QVERIFY(correct >= 0 && correct < 4);
    const int chosen = right ? correct : (correct + 1) % 4;
    CLICK(p->_exam_screen->option_rbs.at(static_cast<std::size_t>(chosen)).data());
    QCOMPARE(p->sitting().answers.at(key).at(index), letter_at(chosen));
}

// Answers the current question right from the keyboard: the option takes the focus as from
// the Tab key, and Space chooses it.
void TestEndToEnd::answer_current_by_key() {
    QUELVO_PRO* p = portal();
    const QString key = p->sitting().current_subject.value_or(QString());
    const auto index = static_cast<std::size_t>(p->sitting().current_question_index);
    const int correct = letter_index(p->sitting().questions.at(key).at(index).correct);
    QVERIFY(correct >= 0 && correct < 4);
    QRadioButton* option = p->_exam_screen->option_rbs.at(static_cast<std::size_t>(correct)).data();
    QVERIFY(option);
    option->setFocus(Qt::TabFocusReason);
    key_through_window(option, Qt::Key_Space);
    QVERIFY(option->isChecked());
    QCOMPARE(p->sitting().answers.at(key).at(index), letter_at(correct));
}

// "Submit", No to reviewing, Yes to the final confirmation and Yes to submitting.
void TestEndToEnd::submit_through_the_three_questions() {
    const std::size_t before = boxes_->shown.size();
    boxes_->answers = {false, true, true};
    CLICK(find_button(portal(), QStringLiteral("Submit")));
    QCOMPARE(boxes_->shown.size(), before + 3);
    QVERIFY(boxes_->answers.empty());
    QVERIFY(find<QWidget>(portal(), QStringLiteral("results_screen")));
}

void TestEndToEnd::check_results(const QString& subject, const Figures& expected,
                                 const QString& score_text) {
    QUELVO_PRO* p = portal();
    QVERIFY(find<QWidget>(p, QStringLiteral("results_screen")));
    QCOMPARE(text_of(p, "results_title"), QStringLiteral("Exam Results for ") + STUDENT);
    QCOMPARE(result_value(p, QStringLiteral("Name of Candidate: ")), STUDENT);
    QCOMPARE(result_value(p, QStringLiteral("Subject Attempted: ")), subject);
    QCOMPARE(result_value(p, QStringLiteral("Total Questions: ")), QString::number(expected.total));
    QCOMPARE(result_value(p, QStringLiteral("Attempted: ")), QString::number(expected.attempted));
    QCOMPARE(result_value(p, QStringLiteral("Correct: ")), QString::number(expected.correct));
    QCOMPARE(result_value(p, QStringLiteral("Wrong: ")), QString::number(expected.wrong));
    QCOMPARE(result_value(p, QStringLiteral("Score (%): ")), score_text);
    QCOMPARE(result_value(p, QStringLiteral("Mentor's Comment: ")),
             p->get_mentor_comment(score_text.toDouble()));
    // On the results screen the window's close button takes the exit road.
    QVERIFY(window_->close_bound());
}

void TestEndToEnd::practice_exam() {
    QUELVO_PRO* p = portal();
    STEP(choose_general_subject(PRACTICE_SUBJECT));
    CLICK(find_button(p, QStringLiteral("Start General Subject")));
    QCOMPARE(p->sitting().current_subject, std::optional<QString>(PRACTICE_SUBJECT));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("practice"));
    const int total = static_cast<int>(p->sitting().questions.at(PRACTICE_SUBJECT).size());
    QVERIFY(total >= 8);
    const QString of_total = QStringLiteral(" of %1").arg(total);
    QVERIFY(window_->isFullScreen());
    QCOMPARE(text_of(p, "subject_label"), QStringLiteral("Subject: ") + PRACTICE_SUBJECT);
    QCOMPARE(text_of(p, "attempt_label"), QStringLiteral("Attempt: 1"));
    QCOMPARE(p->_exam_screen->question_number_label->text(),
             QStringLiteral("Question 1") + of_total);
    QVERIFY(p->timer_id && p->timer_id->isActive());
    const auto& list = p->sitting().questions.at(PRACTICE_SUBJECT);
    const auto correct_of = [&list](int i) {
        return letter_index(list.at(static_cast<std::size_t>(i)).correct);
    };

    // Questions 1 to 3 with the button and the arrow keys; question 4 is left unanswered.
    STEP(answer_current(true));
    CLICK(find_button(p, QStringLiteral("Next Page")));
    STEP(answer_current(false));
    key_through_window(keys(), Qt::Key_Right);
    STEP(answer_current(true));
    key_through_window(keys(), Qt::Key_Down);
    QCOMPARE(p->_exam_screen->question_number_label->text(),
             QStringLiteral("Question 4") + of_total);
    // Back with the keys: each answer is shown again.
    key_through_window(keys(), Qt::Key_Left);
    QVERIFY(p->_exam_screen->option_rbs.at(static_cast<std::size_t>(correct_of(2)))->isChecked());
    key_through_window(keys(), Qt::Key_Up);
    QCOMPARE(p->_exam_screen->question_number_label->text(),
             QStringLiteral("Question 2") + of_total);
    QVERIFY(p->_exam_screen->option_rbs.at(static_cast<std::size_t>((correct_of(1) + 1) % 4))
                ->isChecked());
    // Question 6 by its numbered button, then question 5 with "Previous Page".
    CLICK(p->_exam_screen->nav_buttons.at(5).data());
    STEP(answer_current(true));
    CLICK(find_button(p, QStringLiteral("Previous Page")));
    QCOMPARE(p->sitting().current_question_index, 4);
    STEP(answer_current(false));
    QCOMPARE(p->_exam_screen->attempted_label->text(),
             QStringLiteral("Attempted: 5 / %1").arg(total));

    // Review: the table's selection moves with the keys and Return opens question 7.
    boxes_->answers = {true};
    CLICK(find_button(p, QStringLiteral("Submit")));
    QVERIFY(find<QTableView>(p, QStringLiteral("review_table")));
    QCOMPARE(text_of(p, "review_counts"),
             QStringLiteral("Total Questions: %1   |   Answered: 5   |   Unanswered: %2")
                 .arg(total)
                 .arg(total - 5));
    for (int i = 0; i < 6; ++i)
        key_through_window(keys(), Qt::Key_Down);
    QCOMPARE(p->_review_screen->review_selected_row_index, std::optional<int>(6));
    key_through_window(keys(), Qt::Key_Return);
    settle();
    QVERIFY(!find<QTableView>(p, QStringLiteral("review_table")));
    QCOMPARE(p->_exam_screen->question_number_label->text(),
             QStringLiteral("Question 7") + of_total);
    STEP(answer_current(true));

    // Review again and return to the exam with the button: nothing is lost.
    boxes_->answers = {true};
    CLICK(find_button(p, QStringLiteral("Submit")));
    CLICK(find_button(p, QStringLiteral("Return to Exam")));
    QCOMPARE(p->_exam_screen->question_number_label->text(),
             QStringLiteral("Question 7") + of_total);
    QCOMPARE(p->_exam_screen->attempted_label->text(),
             QStringLiteral("Attempted: 6 / %1").arg(total));
    QCOMPARE(p->_submissions_recorded, 0);

    STEP(submit_through_the_three_questions());
    // Right: questions 1, 3, 6 and 7; wrong: 2 and 5.
    practice_ = figures(total, 6, 4);
    STEP(check_results(PRACTICE_SUBJECT, practice_, QString::number(practice_.score, 'f', 2)));
}

void TestEndToEnd::score_details_and_reports() {
    QUELVO_PRO* p = portal();
    CLICK(find_button(p, QStringLiteral("Review Results")));
    QVERIFY(find<QWidget>(p, QStringLiteral("score_details_screen")));
    const auto rows = table_texts(find<QTableView>(p, QStringLiteral("score_details_table")));
    QCOMPARE(static_cast<int>(rows.size()), practice_.total + 1);
    const auto& list = p->sitting().questions.at(PRACTICE_SUBJECT);
    const QStringList statuses = {"Correct", "Wrong",   "Correct", "Unanswered",
                                  "Wrong",   "Correct", "Correct", "Unanswered"};
    for (int i = 0; i < statuses.size(); ++i) {
        const auto& row = rows[static_cast<std::size_t>(i) + 1];
        QVERIFY(row.size() == 5);
        QCOMPARE(row[4], statuses[i]);
        QCOMPARE(row[2], list[static_cast<std::size_t>(i)].correct);
    }
    CLICK(find_button(p, QStringLiteral("Save Detailed Results as PDF")));
    QCOMPARE(opened_.size(), 1);

    // Back on the results screen the score is the exact percentage.
    CLICK(find_button(p, QStringLiteral("Back to Results")));
    STEP(check_results(PRACTICE_SUBJECT, practice_,
                       QString::number(practice_.correct * 100.0 / practice_.total, 'f', 2)));
    CLICK(find_button(p, QStringLiteral("Save Summary as PDF")));
    QCOMPARE(opened_.size(), 2);

    // Both reports are in the Documents folder, each opened once.
    const QStringList pdfs = QDir(documents()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    QCOMPARE(pdfs.size(), 2);
    QVERIFY2(pdfs[0].startsWith(QStringLiteral("QUELVO_Detailed_")), qPrintable(pdfs[0]));
    QVERIFY2(pdfs[1].startsWith(QStringLiteral("QUELVO_Summary_")), qPrintable(pdfs[1]));
    QCOMPARE(QFileInfo(opened_[0]).fileName(), pdfs[0]);
    QCOMPARE(QFileInfo(opened_[1]).fileName(), pdfs[1]);
    for (const QString& path : opened_) {
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(documents()).absoluteFilePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
    }

    CLICK(find_button(p, QStringLiteral("Restart Exam")));
    QVERIFY(p->subject_selection_screen());
    QVERIFY(!window_->close_bound());
}

void TestEndToEnd::simulation_exam() {
    QUELVO_PRO* p = portal();
    CLICK(find_button(p, QStringLiteral("Start Simulation Exam")));
    QCOMPARE(p->sitting().current_subject, std::optional<QString>(SIMULATION));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("simulation"));
    QCOMPARE(p->sitting().questions.at(SIMULATION).size(), std::size_t(100));
    QCOMPARE(text_of(p, "subject_label"), QStringLiteral("Subject: ") + SIMULATION);
    QCOMPARE(text_of(p, "attempt_label"), QStringLiteral("Attempt: 1"));

    // Ten questions in a row, six right and four wrong, moving by button and by key in turn.
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(p->sitting().current_question_index, i);
        STEP(answer_current(i < 6));
        if (i % 2 == 0)
            CLICK(find_button(p, QStringLiteral("Next Page")));
        else
            key_through_window(keys(), Qt::Key_Right);
    }
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 10 / 100"));
    STEP(submit_through_the_three_questions());
    simulation_ = figures(100, 10, 6);
    STEP(check_results(SIMULATION, simulation_, QStringLiteral("6.00")));
    QVERIFY2(
        result_value(p, QStringLiteral("Simulation Advice: "))
            .startsWith(QStringLiteral("Based on your Simulation Exam, focus more on:\n•\u00a0")),
        qPrintable(result_value(p, QStringLiteral("Simulation Advice: "))));
    CLICK(find_button(p, QStringLiteral("Restart Exam")));
    QVERIFY(p->subject_selection_screen());
}

void TestEndToEnd::real_exam() {
    QUELVO_PRO* p = portal();
    CLICK(find_button(p, QStringLiteral("Open REAL EXAM Selection")));
    QPointer<RealExamDialog> dialog = qobject_cast<RealExamDialog*>(p->_real_exam_dialog.data());
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(dialog.data()));
    for (const QString& name : REAL_GENERAL) {
        QCheckBox* box = nullptr;
        for (const auto& record : dialog->general_records())
            box = record.name == name ? record.box.data() : box;
        QVERIFY2(box && box->isVisible(), qPrintable(name));
        // Scrolled into view first where the column is longer than the screen is high.
        if (auto* column = find<QScrollArea>(dialog, QStringLiteral("real_exam_general_scroll")))
            column->ensureWidgetVisible(box);
        click_through_window(box, QPoint(8, box->height() / 2));
        QVERIFY2(box->isChecked(), qPrintable(name));
    }
    QListWidget* list = dialog->prof_list();
    const auto found = list->findItems(REAL_PROFESSION, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    list->scrollToItem(found.front());
    click_through_window(list->viewport(), list->visualItemRect(found.front()).center());
    QVERIFY(found.front()->isSelected());
    CLICK(dialog->start_button());
    QVERIFY(dialog.isNull() || !dialog->isVisible());
    QVERIFY(!QApplication::activeModalWidget());

    QCOMPARE(p->sitting().current_subject, std::optional<QString>(REAL));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("real"));
    QCOMPARE(p->sitting().questions.at(REAL).size(), std::size_t(70));
    QCOMPARE(p->sitting().real_exam_general_subjects, REAL_GENERAL);
    QCOMPARE(p->sitting().real_exam_profession_subject, REAL_PROFESSION);
    QCOMPARE(text_of(p, "subject_label"), QStringLiteral("Subject: ") + REAL);
    QVERIFY(find<QLabel>(p, QStringLiteral("real_exam_marquee")));
    QVERIFY(p->remaining && *p->remaining <= 2700 && *p->remaining > 2600);

    // Seven questions, five right and two wrong, moving with the keys and the buttons; the
    // fourth is answered from the keyboard, with Space on the focused option.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(p->sitting().current_question_index, i);
        if (i == 3)
            STEP(answer_current_by_key());
        else
            STEP(answer_current(i != 2 && i != 5));
        if (i % 3 == 2)
            CLICK(find_button(p, QStringLiteral("Next Page")));
        else
            key_through_window(keys(), Qt::Key_Down);
    }
    // Back to question 2 by its numbered button and forward again with "Next Page".
    CLICK(p->_exam_screen->nav_buttons.at(1).data());
    QCOMPARE(p->sitting().current_question_index, 1);
    CLICK(find_button(p, QStringLiteral("Next Page")));
    QCOMPARE(p->sitting().current_question_index, 2);
    QCOMPARE(p->_exam_screen->attempted_label->text(), QStringLiteral("Attempted: 7 / 70"));
    STEP(submit_through_the_three_questions());
    real_ = figures(70, 7, 5);
    STEP(check_results(REAL, real_, QStringLiteral("7.00")));
}

void TestEndToEnd::exit_through_goodbye() {
    QUELVO_PRO* p = portal();
    CLICK(find_button(p, QStringLiteral("Exit")));
    auto* goodbye = p->findChild<GoodbyeScreen*>();
    QVERIFY(goodbye);
    QTRY_VERIFY(goodbye->isVisible());
    QVERIFY(!find<QWidget>(p, QStringLiteral("results_screen")));
    QVERIFY(goodbye->auto_close_timer() && goodbye->auto_close_timer()->isActive());
    QCOMPARE(closed_->count(), 0);
    CLICK(find_button(goodbye, QStringLiteral("Exit Now")));
    QCOMPARE(closed_->count(), 1);
    // Deleted once closed, as the application's window is.
    QTRY_VERIFY(window_.isNull());
}

void TestEndToEnd::check_statistics_file() {
    QFile file(stats_dir() + QStringLiteral("/quelvo_stats.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(file.readAll().toStdString());
    const nlohmann::ordered_json* students = member(doc, QStringLiteral("students"));
    QVERIFY(students);
    const nlohmann::ordered_json* node = member(*students, STUDENT);
    QVERIFY(node && node->is_object());

    QStringList keys;
    for (const auto& item : node->items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys, QStringList({PRACTICE_SUBJECT, SIMULATION, REAL}));

    const struct {
        QString key;
        const char* mode;
        Figures figures;
    } expected[] = {{PRACTICE_SUBJECT, "practice", practice_},
                    {SIMULATION, "simulation", simulation_},
                    {REAL, "real", real_}};
    for (const auto& e : expected) {
        const nlohmann::ordered_json& entry = *member(*node, e.key);
        const Figures& f = e.figures;
        QCOMPARE(entry.value("attempts", -1), 1);
        QCOMPARE(entry.value("last_score", -1.0), double(f.score));
        QCOMPARE(entry.value("best_score", -1.0), double(f.score));
        QCOMPARE(QString::fromStdString(entry.value("mode", std::string())),
                 QString::fromLatin1(e.mode));
        const nlohmann::ordered_json* history = member(entry, QStringLiteral("history"));
        QVERIFY(history && history->is_array());
        QCOMPARE(history->size(), std::size_t(1));
        const nlohmann::ordered_json& record = history->front();
        QCOMPARE(record.value("score", -1.0), double(f.score));
        QCOMPARE(record.value("total", -1), f.total);
        QCOMPARE(record.value("attempted", -1), f.attempted);
        QCOMPARE(record.value("correct", -1), f.correct);
        QCOMPARE(record.value("wrong", -1), f.wrong);
        QCOMPARE(QString::fromStdString(record.value("mode", std::string())),
                 QString::fromLatin1(e.mode));
        QCOMPARE(QString::fromStdString(record.value("timestamp", std::string())),
                 QStringLiteral("2026-03-07T14:05:09"));
        QCOMPARE(member(entry, QStringLiteral("last_analytics")) != nullptr, e.key == SIMULATION);
    }

    // The Simulation Exam's analytics add up to its figures.
    const nlohmann::ordered_json& analytics =
        *member(*member(*node, SIMULATION), QStringLiteral("last_analytics"));
    const nlohmann::ordered_json* per_subject = member(analytics, QStringLiteral("per_subject"));
    QVERIFY(per_subject && per_subject->is_object() && !per_subject->empty());
    int total = 0;
    int correct = 0;
    for (const auto& item : per_subject->items()) {
        total += item.value().value("total", 0);
        correct += item.value().value("correct", 0);
    }
    QCOMPARE(total, simulation_.total);
    QCOMPARE(correct, simulation_.correct);
    const nlohmann::ordered_json* weakest = member(analytics, QStringLiteral("weakest_subjects"));
    QVERIFY(weakest && weakest->is_array() && !weakest->empty());
}

// The console's lines are in quelvo.log beside the statistics file, each with its time, and
// what a killed run left was removed at the start.
void TestEndToEnd::check_log_file_and_leftovers() {
    QFile file(stats_dir() + QStringLiteral("/quelvo.log"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains(
        QStringLiteral("2026-03-07 14:05:09 [INFO] Loaded 21 from Leadership.json")));
    QVERIFY(
        lines.contains(QStringLiteral("2026-03-07 14:05:09 === QUELVO Question Bank Audit ===")));
    for (const QString& line : lines)
        QVERIFY2(line.startsWith(QLatin1String("2026-03-07 14:05:09 ")), qPrintable(line));
    for (const QString& leftover : leftovers())
        QVERIFY2(!QFile::exists(leftover), qPrintable(leftover));
}

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
