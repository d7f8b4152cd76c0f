#pragma once

// The portal controller: one frame that fills the main window, owns every screen of the portal
// and the sitting (exam/sitting.h), the state of the student's exam. Each screen is built by
// one operation into this frame after the previous screen's widgets were cleared. This header is
// the index of the controller: each section names the source files that hold its operations. The
// rules of the exam (set sizes, draws, result rows) live in exam/, the shared look in
// portal/theme.h, the generic widgets in widgets/.

#include "bank/exam_result.h"
#include "bank/question_item.h"
#include "exam/exam_keys.h"
#include "exam/results_rows.h"
#include "exam/sitting.h"
#include "imaging/scaled_picture.h"
#include "portal/portal_environment.h"
#include "portal/theme.h"
#include "records/attempt_figures.h"
#include "records/simulation_analytics.h"
#include "widgets/main_window.h"

#include <QDateTime>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSet>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSqlDatabase;
class QTimer;
class QVBoxLayout;
class QBoxLayout;

namespace quelvo {

class Callout;
class ExamScreen;
class ReviewScreen;
class CellTable;
class LoginScreen;
class SubjectSelectionScreen;
class StatsStore;
class JournalClient;
class ProgressWorker;
class ProgressClient;
class CentreSync;
struct CentreSittingsAsk;
struct JournalEntry;
struct QuestionRecord;
struct ServerSitting;
struct SittingFile;
struct SubmittedAttempt;

// BASE_DIR/assets/relative, else BASE_DIR/assests/relative when that exists, else the first.
// Unlike paths::asset_path, which walks every candidate asset folder, the portal's own pictures
// (backdrop, goodbye animation) are looked up under the base folder only.
QString portal_asset_path(const QString& relative);

class QUELVO_PRO : public QFrame {
    Q_OBJECT
  public:
    explicit QUELVO_PRO(MainWindow* master, PortalEnvironment environment = {});
    ~QUELVO_PRO() override;

    // ---- controller and its seams (student_portal.cpp) ----
    void clear_widgets();
    // After clear_widgets(): `screen`, a child of this frame, as the one child filling it;
    // show_screen also lays it out at the frame's size and shows it. A screen that lays out its
    // parts as it builds them is placed first and builds after.
    void _place_screen(QWidget* screen);
    void show_screen(QWidget* screen);
    void disable_all_buttons();
    void enable_all_buttons();
    void _bind_close_x_to(std::function<void()> handler);
    void _bind_close_to_default();
    // During a sitting (exam window, review): the close button asks before the app ends.
    void _bind_close_to_leave_exam();
    MessageBoxes& boxes() { return *boxes_; }
    QDateTime now() const;
    std::mt19937_64& rng() { return rng_; }
    // Where the portal's console lines go ("[INFO] ...", "[WARN] ...").
    const LineSink& console() const { return console_; }
    QString documents_dir() const;
    QString stats_dir() const;
    void open_file(const QString& path) const;

    // ---- question bank (student_portal.cpp) ----
    QuestionBank load_full_question_bank();
    void audit_loaded_subjects();

    // ---- login and subject selection (login_page.cpp, subject_selection.cpp; the screens in
    //      login_screen.h, subject_selection_screen.h/.cpp) ----
    void show_login_page();
    void start_exam();
    void show_subject_selection();
    void show_exam_help();
    void show_about();  // about_box.cpp, as is the button that opens it
    void filter_general_subjects();
    void filter_prof_subjects();
    void start_general_practice();
    void start_professional_practice();
    void close_subject_selection();
    // The screens while they are shown, else null.
    LoginScreen* login_screen() const;
    SubjectSelectionScreen* subject_selection_screen() const;

    // ---- question sets (question_sets.cpp); REAL EXAM selection (real_exam_setup.cpp, its
    //      window in real_exam_dialog.h/.cpp) ----
    void load_questions_for_subject(const QString& subject);
    void load_simulation_exam();
    std::optional<SimulationAnalytics> analyze_simulation_performance();
    void load_real_exam();
    void apply_gen_filter();
    void apply_prof_filter();
    void start_real_exam();

    // ---- exam window (exam_window.cpp, its backdrop in exam_backdrop.cpp), navigation
    //      (navigation.cpp), timer (exam_timer.cpp) ----
    void _setup_exam_background();
    void show_exam_window();
    void _start_real_exam_marquee(QLabel* label, const QString& text, int speed_ms = 150);
    void save_current_answer();
    void load_question(int index);
    void update_nav_buttons();
    void next_question();
    void prev_question();
    void go_to_question(int index);
    void start_timer(int seconds);
    void update_timer();
    // Whole seconds left of the current attempt (a second begun counts), 0 once the time is
    // up, none when no attempt's clock runs.
    std::optional<int> remaining_seconds() const;

    // ---- the exam screen's tools (exam_tools.cpp): flag for review, hiding the clock ----
    void toggle_flag();
    void toggle_time_hidden();
    // The question and option text from 100 % to 200 % in steps of 25 %, kept for the student.
    void set_text_size(int percent);
    void open_calculator();

    // ---- the exam screen's walkthrough (walkthrough.cpp): a sample exam with callouts,
    //      nothing of it recorded ----
    void start_walkthrough();

    // ---- review (review.cpp; the review screen in review_screen.h/.cpp) and submission
    //      (submission.cpp) ----
    void confirm_submit();
    void show_review_answers();
    void go_to_question_from_review(int index);
    void final_submit_confirmation();
    void submit_exam();
    void _submit_automatically();
    QString get_mentor_comment(double score) const;
    // The analysis of the Simulation Exam just sat: none for another exam, or when it fails
    // (with one [WARN] line).
    std::optional<SimulationAnalytics> _simulation_analytics();

    // ---- statistics store (statistics.cpp) ----
    void _ensure_stats_loaded();
    void _save_stats();
    // The current student's node ("Anonymous" for an empty name); valid until the store changes.
    const nlohmann::ordered_json& _get_student_stats_node();
    AttemptFigures _get_attempt_info(const QString& exam_key);
    void record_exam_result(const QString& exam_key, const ExamResult& result, const QString& mode,
                            const std::optional<SimulationAnalytics>& analytics);
    // The attempt number of a new attempt at `exam_key` (a store failure counts as none before).
    int _next_attempt_number(const QString& exam_key);

    // ---- per-question records (journal_glue.cpp) ----
    // Hands one row per question of a submitted attempt to the progress database's thread,
    // written once per attempt; a failed write prints one [ERROR] line there and is written
    // again at the next start.
    void _record_question_rows(const SubmittedAttempt& attempt, const QuestionList& questions);

    // ---- My Progress (the screen class MyProgressScreen, my_progress_screen.h) and practising
    //      mistakes (mistakes_practice.cpp) ----
    void show_my_progress();
    // The My Progress screen when it is the one shown, else null.
    QWidget* _my_progress_shown() const;
    void practise_mistakes(const QString& subject);
    void _practise_mistakes_of(const QString& subject, const std::optional<QSet<QString>>& ids);
    // The screens' one door to what is kept of the student (the progress database, the
    // history in the statistics file): nothing it does waits (progress_glue.cpp).
    ProgressClient* _progress_client();
    // "Review due: N questions" with "Start review" in `row` once the count is known and not
    // zero: on My Progress and the subject selection (my_progress_study.cpp).
    void _add_review_due(QWidget* parent, QBoxLayout* row);

    // ---- study mode (study_mode.cpp): feedback at once, no statistics line ----
    static constexpr int REVIEW_SIZE = 50;
    static inline const QString REVIEW_KEY = QStringLiteral("Review");
    bool _in_study() const;
    void _add_study_bar(QFrame* content, QVBoxLayout* column);
    void check_answer();
    void _study_next();
    bool _study_checked_now() const;
    void _show_study_state();
    void _start_study_clock();
    void _finish_study_sitting();
    void _bind_close_to_leave_study();
    void _keep_checked_answers();
    // Hands the per-question records of the study sitting to the database's thread.
    void _record_study_rows(const QuestionList& list, const std::vector<QString>& given);
    void _start_study_sitting(const QString& key, QuestionList set);
    // A study sitting of the questions due, at most REVIEW_SIZE, the most overdue first.
    void start_review();

    // ---- results and goodbye (results_screen.cpp), score details and restart
    //      (score_details.cpp), PDF reports (pdf_export.cpp) ----
    void show_results(const ExamResult& result);
    void on_result_exit();
    void show_goodbye_and_exit();
    void show_score_details();
    void restart_exam();
    // Both write their report into documents_dir(), open it and return its path ("" on failure).
    QString export_results_to_pdf(const ExamResult& result);
    QString export_detailed_results_to_pdf();

    // The exam in progress: its questions, answers, place, attempt, mode and clock.
    Sitting& sitting() { return sitting_; }
    const Sitting& sitting() const { return sitting_; }
    // A new sitting of `start`'s exam (its attempt counted when the start gives none), shown in
    // the exam window: every exam, study sitting and resumed sitting begins here.
    void _begin_sitting(SittingStart start);

    // ================= fields set by the constructor =================
    QPointer<MainWindow> master;
    std::optional<QImage> pro_logo_base;  // RGBA, at most 260 x 260
    std::optional<QPixmap> pro_logo_img;
    QString student_name;
    QuestionBank full_question_bank;
    QPointer<QTimer> timer_id;
    QString selected_option;  // shared by the four option buttons; "" = none
    std::map<QString, int> cycle_start_indices;
    std::optional<QPixmap> _bg_tk;
    QPointer<QLabel> _bg_label;
    std::map<QString, QuestionList> shuffled_question_bank;

    // ================= login page =================
    // The main window maximized, or given the screen's area (login_page.cpp).
    void _maximize_main_window();
    // A name accepted by the login page: the student's settings, an unfinished exam offered,
    // else the subject selection.
    void _login_as(const QString& name);

    // ================= subject selection =================
    QStringList all_general_subjects;
    QStringList all_professional_subjects;
    // The current texts of the two drop-down lists.
    QString general_subject_var() const;
    QString prof_subject_var() const;

    // ================= REAL EXAM selection =================
    QPointer<QDialog> _real_exam_dialog;

    // ================= exam window (exam_screen.h), navigation, timer =================
    QPointer<ExamScreen> _exam_screen;  // while it is shown
    bool _bg_bind_id = false;
    std::optional<int> remaining;     // the time left as last shown; none while no tick runs
    bool time_warning_shown = false;  // once per attempt
    bool timer_blink_state = false;
    // Set by the review screen's ways back: the next showing continues the attempt's clock.
    bool _returning_to_exam = false;
    qint64 _monotonic_ms() const;
    void _resume_timer();
    // The attempt's clock ends: no deadline, no time shown, no tick to come.
    void _stop_exam_clock();
    void _schedule_tick(int delay_ms);
    QLabel* _clock_label() const;
    bool _show_time_left(int left);
    void _return_to_exam();
    // The steps of show_exam_window (exam_window.cpp) besides the screen's own.
    void _enter_full_screen();
    void _start_or_continue_clock();
    // The exam window's backdrop (exam_backdrop.cpp): its scaled image is kept for the frame
    // size it was made for, so a new showing at the same size reuses it.
    // The picture is decoded and scaled for the frame's full-screen size only, ahead on a worker
    // thread (_prepare_exam_backdrop, soon after the portal starts) or else when the window is
    // built; the decoded file is not kept.
    void _rescale_backdrop(QSize size);
    void _apply_backdrop_pixmap();
    void _prepare_exam_backdrop();
    QSize _exam_frame_size() const;
    QString _bg_src_path;
    QSize _bg_scaled_size;
    std::optional<QPixmap> _bg_scaled_cache;
    std::unique_ptr<ScaledPictureAhead> _bg_ahead = std::make_unique<ScaledPictureAhead>();

    // ================= the exam screen's tools (exam_tools.cpp) =================
    bool _time_hidden = false;  // the student hid the clock (for this attempt)
    void _show_flag_state();
    void _show_time_hidden_state(std::optional<int> left);
    int text_size_percent = 100;
    bool _text_size_chosen = false;  // chosen in this run: a late read of the setting yields
    void _apply_text_size();
    QFont _scaled_font(const QFont& font) const;
    // After the login: the student's settings, read off the event thread.
    void _load_student_settings();
    QPointer<QWidget> calculator_window;

    // ================= the walkthrough (walkthrough.cpp) =================
    bool _walkthrough = false;   // the sample exam is shown: nothing of it is recorded
    int _walkthrough_step = -1;  // the callout shown; past the last one when they are over
    QPointer<Callout> _callout;
    QPushButton* _walkthrough_button(QWidget* parent);
    void _show_walkthrough_step(int step);
    void _leave_walkthrough();
    // Esc while a callout is shown, wherever the focus is (a letter key moves it to an option).
    void _skip_walkthrough();
    void _finish_walkthrough();  // the sample exam submitted (or its time up)
    // Once per student, after the login: a callout on the subject selection offers it.
    void _offer_walkthrough();

    // ================= review before submission (review_screen.h/.cpp) =================
    QPointer<ReviewScreen> _review_screen;  // while it is shown

    // ================= submission =================
    // Set once the current attempt is recorded; a late confirmation then does nothing.
    bool _exam_submitted = false;
    // Exams scored and recorded in this run (each exam exactly once).
    int _submissions_recorded = 0;
    // Stops the countdown, scores, records and shows the results; the one place that does.
    void _finish_submission();

    // ================= exam journal (journal_glue.cpp) =================
    // The countdown's time left (nothing while none runs), and the seconds a new countdown
    // starts from: the full exam time, or the time left of a resumed sitting.
    std::optional<int> _exam_time_left() const;
    int _exam_start_seconds();
    // The progress database's thread, opened on first use (null when there is no database):
    // what is kept in quelvo_progress.db is written there, off the event thread. It needs
    // nothing of the journal; it ends before the journal does (~QUELVO_PRO).
    ProgressWorker* _progress_worker();
    std::unique_ptr<ProgressWorker> _progress_thread;
    // The journal: one sitting file per exam in progress or submission not yet complete.
    JournalClient* _journal_client();
    // The exam in progress written as it stands, when the app closes.
    void _journal_last_write();
    // After the login: offers the student's unfinished exam; true when it was resumed.
    bool _journal_offer_resume();
    void _journal_offer_moved_sittings();
    void _journal_exam_shown();  // each showing of the exam window
    // The exam shown, as a sitting of its own (a new token).
    JournalEntry _journal_entry_now();
    // The write-ahead record of a submission, before the statistics write; sets its id.
    void _journal_submit(SubmittedAttempt& attempt);
    // After the statistics write: marks what the statistics file holds, posts the question
    // rows and retries on a timer what could not be written yet.
    void _journal_statistics_written(qint64 attempt_id);
    void _journal_retry_submissions();
    // Submissions found in their sitting files at start: written to the stores that lack them.
    void _complete_submissions();
    // The results screen's note on a result that is not on the disk yet (empty when it is).
    QString _save_status_text() const;
    void _refresh_save_status();
    // The student's sitting is given up ("Restart Exam" and the like): its file is removed.
    void _journal_abandon();
    // The centre edition (centre_glue.cpp): the "Centre server:" line at the foot of a screen,
    // kept up to date while it is shown; nothing without a centre server.
    void _add_centre_status(QWidget* parent, QVBoxLayout* column);
    QString _centre_status_line();
    // Reads the centre settings once and starts the sync worker when they name a server.
    void _start_centre_sync();
    CentreSync* _centre_sync();
    // A study sitting's records, for the server: its new token, and the outbox rows to queue
    // in the records' transaction (none without a centre server).
    std::pair<qint64, std::function<bool(QSqlDatabase&, QString*)>> _centre_study_rows(
        const std::vector<QuestionRecord>& rows);
    // The sitting, for the server: `take` when it begins or is resumed on this PC.
    void _centre_sitting(const JournalEntry& entry, bool take, bool finished);
    // Adds the student's unfinished sittings the server holds to `unfinished` (newest first);
    // `elsewhere` gets the PC and time of those another PC holds. False while the server's
    // answer is awaited: it is asked for off the event thread, and when it comes the sittings
    // are offered if the student is still on the subject selection with no exam going on.
    bool _centre_merge_sittings(std::vector<SittingFile>& unfinished,
                                std::map<qint64, std::pair<QString, QDateTime>>& elsewhere);
    void _centre_ask_sittings();
    // `tries`: how often more the subject selection is waited for.
    void _centre_offer_sittings(int tries);
    void _centre_join_sittings(const std::vector<ServerSitting>& on_server,
                               std::vector<SittingFile>& unfinished,
                               std::map<qint64, std::pair<QString, QDateTime>>& elsewhere);
    std::shared_ptr<CentreSittingsAsk> _centre_ask;
    // Asks before a sitting open on another PC is taken over here.
    bool _centre_take_over(const JournalEntry& entry, const QString& pc, const QDateTime& since);
    // The server refused a write of the sitting: it went on at another PC.
    void _centre_check_moved();
    // The sitting being written (null when none), and its end here without a trace on this
    // PC (it goes on elsewhere).
    const JournalEntry* _journal_live() const;
    void _journal_drop_live();
    // Test seam: runs after a submission's statistics write, before its question rows.
    std::function<void()> _after_statistics_write;
    struct JournalState;
    struct JournalStateDeleter {
        void operator()(JournalState* state) const;
    };
    std::unique_ptr<JournalState, JournalStateDeleter> _journal_state;

    // ================= statistics store =================
    std::unique_ptr<StatsStore> exam_stats;
    QString _stats_path;

    // ================= the storage client =================
    QPointer<ProgressClient> _progress_client_;

    // ================= study mode =================
    bool study_mode_chosen = false;  // the "Study mode" box of the subject selection
    bool _study_next_sitting = false;
    std::vector<bool> _study_checked;  // per question of the sitting: checked
    std::optional<qint64> _study_started_ms;
    QPointer<QLabel> _study_verdict;
    QPointer<QLabel> _study_explanation;
    QPointer<QPushButton> _study_check_button;
    QPointer<QPushButton> _study_next_button;

    // ================= results screen (its class in results_screen.h) =================
    // The table area of the results screen built last: its scroll keys act while it is.
    QPointer<QScrollArea> _active_results_canvas;

  private:
    // The exam in progress; the journal, ended first by the destructor, writes it to the last.
    Sitting sitting_;
    std::shared_ptr<MessageBoxes> boxes_;
    std::function<QDateTime()> clock_;
    LineSink console_;
    std::mt19937_64 rng_;
    PortalEnvironment environment_;
};

}  // namespace quelvo
