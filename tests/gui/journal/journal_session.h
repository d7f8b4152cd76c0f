#pragma once

// One run of the portal on a given folder (assets/ and work/ inside it), driven through the
// window system, that can be ended and started again on the same folder: what a student
// sees across a closed window, a crash or a power cut.

#include "portal/student_portal.h"
#include "records/sitting_log.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/sql_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace quelvo::testing {

class JournalSession {
  public:
    // Writes the bank ("Leadership", `questions` questions) into <root>/assets when missing.
    // `work`: the statistics folder, when it is not <root>/work (a small disk mounted elsewhere).
    explicit JournalSession(QString root, int questions = 100, QString work = {});
    ~JournalSession();

    QString work() const { return work_.isEmpty() ? root_ + QStringLiteral("/work") : work_; }
    QString db_path() const { return work() + QStringLiteral("/quelvo_progress.db"); }
    QString stats_path() const { return work() + QStringLiteral("/quelvo_stats.json"); }
    QString sittings_dir() const { return SittingLog::folder_in(work()); }
    // The sitting files of the work folder, newest first (with_done: the finished ones too).
    std::vector<SittingFile> sittings(bool with_done = false) const;
    // Writes a sitting file as the journal keeps one.
    void write_sitting(const JournalEntry& entry) const;
    // Waits until the portal's journal and database have written what they were handed (false
    // when the database was still busy after 30 s).
    bool settle_storage();

    // Builds the main window and the portal on the login page; ends the previous run first.
    // With `real_boxes` the portal shows real message boxes instead of the scripted ones.
    QUELVO_PRO* launch(bool real_boxes = false);
    // Closes the main window and destroys the portal, as the window's close button does.
    void close();
    QUELVO_PRO* portal() const { return portal_; }
    ScriptedMessageBoxes& boxes() { return *boxes_; }

    // Types the name into the login page and presses "Start Exam".
    void login(const QString& name);
    // Picks the General subject and presses "Start General Subject".
    void start_practice(const QString& subject = QStringLiteral("Leadership"));
    // Clicks the option of the question shown.
    void answer(QChar letter);
    void click(QWidget* widget);
    void click_next();
    void click_question(int index);

    QDateTime clock_now = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
    QStringList console;  // the console lines since each launch's portal was built

  private:
    QString root_;
    QString work_;
    std::unique_ptr<MainWindow> window_;
    QUELVO_PRO* portal_ = nullptr;
    std::shared_ptr<ScriptedMessageBoxes> boxes_;
};

}  // namespace quelvo::testing
