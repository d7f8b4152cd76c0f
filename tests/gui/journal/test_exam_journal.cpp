// The exam journal as the student meets it: an exam continues after the window was closed or
// the process died, "No" discards it, and a submission interrupted by a crash is recorded once.
#include "journal_session.h"

#include "records/journal_client.h"
#include "records/progress_worker.h"
#include "tests/support/portal_fixture.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

const QString NAME = QStringLiteral("Ada Obi");

// The sittings kept for resuming or completing (the finished ones aside).
int journal_rows(JournalSession& s) {
    s.settle_storage();
    return static_cast<int>(s.sittings().size());
}

int recorded_attempts(const JournalSession& s, const QString& key = QStringLiteral("Leadership")) {
    QFile file(s.stats_path());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QJsonObject students = QJsonDocument::fromJson(file.readAll())
                                     .object()
                                     .value(QLatin1String("students"))
                                     .toObject();
    return students.value(NAME)
        .toObject()
        .value(key)
        .toObject()
        .value(QLatin1String("attempts"))
        .toInt();
}

QStringList questions_of(QUELVO_PRO* p) {
    QStringList list;
    for (const QuestionItem& item : p->sitting().questions[*p->sitting().current_subject])
        list << item.question;
    return list;
}

// Runs the child program to its end (it kills itself in the crash modes).
QByteArray run_child(const QString& mode, const QString& root) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(QUELVO_JOURNAL_CHILD), {mode, root, NAME});
    child.waitForFinished(60000);
    return child.readAllStandardOutput();
}

}  // namespace

class TestExamJournal : public QObject {
    Q_OBJECT
  private slots:
    void resume_restores_answers_order_question_attempt_and_time();
    void no_discards_the_exam_without_recording_it();
    void closing_the_real_box_counts_as_no();
    void real_exam_continues_at_question_63_with_its_subjects_and_time();
    void no_time_left_submits_at_once_on_resume();
    void the_box_shows_the_name_as_typed();
    void submission_and_restart_leave_no_entry();
    void crash_after_the_statistics_write_records_once();
    void crash_during_the_statistics_write_records_once_at_the_next_start();
    void damaged_entry_and_damaged_file_do_not_stop_the_login();
    void unwritable_folder_gives_one_error_and_the_exam_goes_on();
};

void TestExamJournal::resume_restores_answers_order_question_attempt_and_time() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    QVERIFY(s.boxes().shown.empty());
    s.start_practice();
    QCOMPARE(p->sitting().current_subject.value_or(QString()), QStringLiteral("Leadership"));
    s.answer('B');
    s.click_next();
    s.answer('D');
    QTest::keyClick(p->window()->windowHandle(), Qt::Key_F);  // flags question 2
    s.click_question(62);
    s.answer('A');
    QTest::qWait(2300);  // the countdown moves on by two ticks
    const QStringList order = questions_of(p);
    const std::vector<QString> answers = p->sitting().answers[QStringLiteral("Leadership")];
    const int left = p->_exam_time_left().value_or(-1);
    QVERIFY(left > 0 && left < 3600);
    const int attempt = p->sitting().current_attempt_number;
    QCOMPARE(attempt, 1);
    s.close();  // the main window's close button ends the app during an exam
    QCOMPARE(journal_rows(s), 1);

    p = s.launch();
    s.boxes().answers = {true};
    s.login(NAME);
    QCOMPARE(s.boxes().shown.size(), std::size_t(1));
    QCOMPARE(s.boxes().last().kind, QStringLiteral("question"));
    QCOMPARE(s.boxes().last().title, QStringLiteral("Resume Exam"));
    // The clock stood still while the app was not running.
    const QString hhmmss = QTime(0, 0).addSecs(left).toString(QStringLiteral("HH:mm:ss"));
    QCOMPARE(s.boxes().last().text,
             QStringLiteral("Ada Obi, you have an unfinished Leadership exam (3 of 100 answered, "
                            "%1 left).\nDo you want to continue it? No discards it.")
                 .arg(hhmmss));
    QCOMPARE(p->sitting().current_question_index, 62);
    QCOMPARE(questions_of(p), order);
    QCOMPARE(p->sitting().answers[QStringLiteral("Leadership")], answers);
    QCOMPARE(p->sitting().flagged[QStringLiteral("Leadership")], std::set<int>{1});
    QCOMPARE(p->_exam_screen->nav_buttons[1]->accessibleDescription(),
             QStringLiteral("answered, flagged"));
    QCOMPARE(p->sitting().current_attempt_number, attempt);
    QCOMPARE(find<QLabel>(p, QStringLiteral("question_number_label"))->text(),
             QStringLiteral("Question 63 of 100"));
    QVERIFY(find<QRadioButton>(p, QStringLiteral("option_A"))->isChecked());
    QCOMPARE(find<QLabel>(p, QStringLiteral("attempted_label"))->text(),
             QStringLiteral("Attempted: 3 / 100"));
    QCOMPARE(find<QLabel>(p, QStringLiteral("timer_label"))->text(), hhmmss);
    QStringList header;
    for (QLabel* label : find<QWidget>(p, QStringLiteral("exam_header"))->findChildren<QLabel*>())
        header << label->text();
    QVERIFY2(header.contains(QStringLiteral("Attempt: 1")), qPrintable(header.join('|')));

    // The resumed exam goes on being written, and submits as any other.
    s.answer('C');
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QCOMPARE(recorded_attempts(s), 1);
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 0);
}

void TestExamJournal::no_discards_the_exam_without_recording_it() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer('B');
    s.close();

    QUELVO_PRO* p = s.launch();
    s.boxes().answers = {false};
    s.login(NAME);
    QCOMPARE(s.boxes().shown.size(), std::size_t(1));
    QVERIFY(p->subject_selection_screen());  // the subject selection screen
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 0);
    QCOMPARE(recorded_attempts(s), 0);

    // Another student's exam is not offered to this one, and nothing comes back.
    s.launch();
    s.login(NAME);
    QVERIFY(s.boxes().shown.empty());
}

void TestExamJournal::closing_the_real_box_counts_as_no() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer('B');
    s.close();

    QUELVO_PRO* p = s.launch(true);
    QString title;
    QString text;
    // The box is closed once it is up, however long the login takes to show it: a timer that
    // fires once at a set time finds no box yet when typing the name takes longer (Wine on a
    // busy machine), and the box then waits for an answer that never comes.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle())
            return;
        closer.stop();
        title = box->windowTitle();
        text = box->text();
        box->windowHandle()->close();  // the title bar's close button
    });
    closer.start();
    s.login(NAME);
    closer.stop();
    QCOMPARE(title, QStringLiteral("Resume Exam"));
    QVERIFY(
        text.startsWith(QLatin1String("Ada Obi, you have an unfinished Leadership exam (1 of "
                                      "100 answered, ")));
    QVERIFY(p->subject_selection_screen());  // closed: as No, on to the subject selection
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 0);
    QCOMPARE(recorded_attempts(s), 0);
}

// Writes a REAL EXAM sitting as the journal keeps it: 70 questions, 62 answered, at question 63.
static JournalEntry real_exam_sitting(int time_left) {
    JournalEntry entry;
    entry.student = NAME;
    entry.exam_token = 5150;
    entry.exam_key = QStringLiteral("REAL EXAM");
    entry.mode = QStringLiteral("real");
    for (int i = 0; i < 70; ++i) {
        QuestionItem item;
        item.question = QStringLiteral("Real exam question %1?").arg(i + 1);
        for (int l = 0; l < 4; ++l)
            item.options[static_cast<std::size_t>(l)] = QStringLiteral("%1 %2").arg(i + 1).arg(l);
        item.correct = QStringLiteral("A");
        item.source_subject =
            i < 40 ? QStringLiteral("Code of Conduct") : QStringLiteral("Nursing Profession");
        entry.questions.push_back(item);
        entry.answers.push_back(i < 62 ? QStringLiteral("A") : QString());
    }
    entry.current_index = 62;
    entry.attempt_number = 4;
    entry.time_left = time_left;
    entry.real_exam_general_subjects = {
        QStringLiteral("Code of Conduct"), QStringLiteral("Computer Knowledge"),
        QStringLiteral("Psychometrics"), QStringLiteral("Public Service Rules")};
    entry.real_exam_profession_subject = QStringLiteral("Nursing Profession");
    entry.written_at = QDateTime(QDate(2026, 3, 7), QTime(14, 0, 0));
    return entry;
}

static void write_sitting(const JournalSession& s, const JournalEntry& entry) {
    s.write_sitting(entry);
}

// A sitting as an earlier version of the app kept it, in the database's table.
static void write_database_sitting(const JournalSession& s, const JournalEntry& entry) {
    ProgressDb db(
        s.work(), [] { return QDateTime::currentDateTime(); }, [](const QString&) {});
    QVERIFY(db.open());
    QVERIFY(ExamJournal(db, {}).write(entry, ProgressDb::Durability::Full));
}

void TestExamJournal::real_exam_continues_at_question_63_with_its_subjects_and_time() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    // Kept by an earlier version in the database: it moves to its file and is offered.
    write_database_sitting(s, real_exam_sitting(1500));
    QUELVO_PRO* p = s.launch();
    settle();  // the app's start: the database opens while the login page shows
    QVERIFY(s.settle_storage());
    s.boxes().answers = {true};
    s.login(NAME);
    QCOMPARE(s.boxes().last().text,
             QStringLiteral("Ada Obi, you have an unfinished REAL EXAM exam (62 of 70 answered, "
                            "00:25:00 left).\nDo you want to continue it? No discards it."));
    QCOMPARE(p->sitting().current_mode, QStringLiteral("real"));
    QCOMPARE(find<QLabel>(p, QStringLiteral("question_number_label"))->text(),
             QStringLiteral("Question 63 of 70"));
    QCOMPARE(find<QLabel>(p, QStringLiteral("timer_label"))->text(), QStringLiteral("00:25:00"));
    QCOMPARE(find<QLabel>(p, QStringLiteral("attempted_label"))->text(),
             QStringLiteral("Attempted: 62 / 70"));
    QVERIFY(find<QLabel>(p, QStringLiteral("real_exam_marquee"))
                ->text()
                .contains(QLatin1String("4. Public Service Rules || My Professional Subject: "
                                        "Nursing Profession.")));
    QCOMPARE(
        p->sitting().questions[QStringLiteral("REAL EXAM")][39].source_subject.value_or(QString()),
        QStringLiteral("Code of Conduct"));
    QStringList header;
    for (QLabel* label : find<QWidget>(p, QStringLiteral("exam_header"))->findChildren<QLabel*>())
        header << label->text();
    QVERIFY2(header.contains(QStringLiteral("Attempt: 4")), qPrintable(header.join('|')));
}

void TestExamJournal::no_time_left_submits_at_once_on_resume() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    write_sitting(s, real_exam_sitting(0));
    QUELVO_PRO* p = s.launch();
    s.boxes().answers = {true};
    s.login(NAME);
    QStringList titles;
    for (const auto& shown : s.boxes().shown)
        titles << shown.title;
    QCOMPARE(titles, (QStringList{QStringLiteral("Resume Exam"), QStringLiteral("Time's up")}));
    QCOMPARE(recorded_attempts(s, QStringLiteral("REAL EXAM")), 1);
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 0);
    settle();
    // The results screen, and nothing of the exam window built after it.
    QVERIFY(find_button(p, QStringLiteral("Review Results")));
    QVERIFY(!find<QLabel>(p, QStringLiteral("question_number_label")));
}

void TestExamJournal::the_box_shows_the_name_as_typed() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    JournalEntry entry = real_exam_sitting(61);
    entry.student = QStringLiteral("Ngozi %3 Eze");
    write_sitting(s, entry);
    s.launch();
    s.boxes().answers = {false};
    s.login(entry.student);
    QCOMPARE(s.boxes().shown.size(), std::size_t(1));
    QCOMPARE(
        s.boxes().last().text,
        QStringLiteral("Ngozi %3 Eze, you have an unfinished REAL EXAM exam (62 of 70 "
                       "answered, 00:01:01 left).\nDo you want to continue it? No discards it."));
}

void TestExamJournal::submission_and_restart_leave_no_entry() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer('A');
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 1);
    s.boxes().answers = {false, true, true};
    s.click(find<QPushButton>(p, QStringLiteral("submit_button")));
    QCOMPARE(recorded_attempts(s), 1);
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 0);

    // "Restart Exam" on the results screen, then a new exam: a row of its own, attempt 2.
    QPushButton* restart = find_button(p, QStringLiteral("Restart Exam"));
    QVERIFY(restart);
    s.click(restart);
    QVERIFY(p->subject_selection_screen());
    QCOMPARE(journal_rows(s), 0);
    s.start_practice();
    s.answer('C');
    p->_journal_client()->flush();
    s.settle_storage();
    QCOMPARE(s.sittings().size(), std::size_t(1));
    QCOMPARE(s.sittings()[0].entry.attempt_number, 2);
    // A sitting given up goes from the journal.
    p->_journal_abandon();
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 0);
}

void TestExamJournal::crash_after_the_statistics_write_records_once() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    const QByteArray out = run_child(QStringLiteral("crash-after-record"), dir.path());
    QVERIFY2(out.contains("submitting") && !out.contains("submitted"), out.constData());
    // The process died after the statistics write: the attempt is in the statistics, the
    // sitting's file holds its write-ahead record, its question rows are not written.
    QCOMPARE(recorded_attempts(s), 1);
    QCOMPARE(s.sittings().size(), std::size_t(1));
    QVERIFY(s.sittings()[0].submitted);

    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    QVERIFY(s.boxes().shown.empty());  // no "Resume Exam": the exam is over
    QVERIFY(p->subject_selection_screen());
    QVERIFY2(s.console.filter(QStringLiteral("[INFO]")).size() == 1,
             qPrintable(s.console.join('\n')));
    QCOMPARE(journal_rows(s), 0);
    QCOMPARE(recorded_attempts(s), 1);
    QCOMPARE(sql_rows(s.db_path(), QStringLiteral("SELECT count(*) FROM question_record")),
             QStringList{QStringLiteral("100")});
}

void TestExamJournal::crash_during_the_statistics_write_records_once_at_the_next_start() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    const QByteArray out = run_child(QStringLiteral("crash-before-record"), dir.path());
    QVERIFY2(out.contains("submitting") && !out.contains("submitted"), out.constData());
    QCOMPARE(recorded_attempts(s), 0);

    // The write-ahead record was on the disk before the statistics write began.
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    QVERIFY(s.boxes().shown.empty());
    QVERIFY(p->subject_selection_screen());
    QCOMPARE(recorded_attempts(s), 1);
    QCOMPARE(journal_rows(s), 0);
    s.launch();
    s.login(NAME);
    QVERIFY(s.boxes().shown.empty());
    QCOMPARE(recorded_attempts(s), 1);
}

void TestExamJournal::damaged_entry_and_damaged_file_do_not_stop_the_login() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer('B');
    s.close();
    {
        // The sitting's own line damaged: the file cannot be read as a sitting.
        const std::vector<SittingFile> files = s.sittings();
        QCOMPARE(files.size(), std::size_t(1));
        QFile file(files[0].path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes[40] = static_cast<char>(bytes[40] ^ 0x01);
        file.seek(0);
        file.write(bytes);
    }
    p = s.launch();
    s.login(NAME);
    QVERIFY(s.boxes().shown.empty());
    QVERIFY(p->subject_selection_screen());
    QCOMPARE(s.console.filter(QStringLiteral("[WARN]")).size(), 1);
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 0);
    s.close();

    // A file that is no database: set aside, and the next exam is kept in a new one.
    QFile::remove(s.db_path() + "-wal");
    QFile::remove(s.db_path() + "-shm");
    QFile garbage(s.db_path());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, '\x17'));
    garbage.close();
    s.console.clear();
    p = s.launch();
    s.login(NAME);
    QVERIFY(p->subject_selection_screen());
    QCOMPARE(s.console.filter(QStringLiteral("[WARN]")).size(), 1);
    s.settle_storage();
    QCOMPARE(s.console.filter(QStringLiteral("[WARN]")).size(), 1);
    QVERIFY(QFile::exists(s.db_path() + ".unreadable-20260307-140509"));
    s.start_practice();
    s.answer('D');
    p->_journal_client()->flush();
    QCOMPARE(journal_rows(s), 1);
}

void TestExamJournal::unwritable_folder_gives_one_error_and_the_exam_goes_on() {
    QTemporaryDir dir;
    JournalSession s(dir.path());
    // The database's place is taken by something that cannot be set aside: a folder that is
    // not the session's own (a read-only mount where mounting is allowed is in the unit tests).
    QFile::remove(s.work());
    QDir(s.work()).removeRecursively();
    QFile blocker(s.work());
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // the statistics folder is a file
    blocker.close();
    QUELVO_PRO* p = s.launch();
    s.login(NAME);
    s.start_practice();
    s.answer('A');
    s.click_next();
    s.answer('B');
    QCOMPARE(find<QLabel>(p, QStringLiteral("attempted_label"))->text(),
             QStringLiteral("Attempted: 2 / 100"));
    s.settle_storage();
    // One line for the database and one for the journal, however many answers follow.
    QStringList errors = s.console.filter(QStringLiteral("[ERROR]"));
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.filter(QStringLiteral("progress is not kept")).size(), 1);
    QCOMPARE(errors.filter(QStringLiteral("Writing the exam in progress")).size(), 1);
    s.click_next();
    s.answer('C');
    s.settle_storage();
    QCOMPARE(s.console.filter(QStringLiteral("[ERROR]")).size(), 2);
}

QTEST_MAIN(TestExamJournal)
#include "test_exam_journal.moc"
