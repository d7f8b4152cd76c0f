/*
 * Drives the portal through real window events on a folder that outlives each run, so a test can
 * end a run and start another on what the first left on disk. The constructor prepares the folder;
 * launch() then builds window and portal, and must come before any login or click. Input helpers
 * target the window handle and let events settle before returning. After close() the sitting files
 * can still be read, since sittings() needs only the folder.
 */
#include "journal_session.h"

#include "paths/path_utils.h"
#include "portal/login_screen.h"
#include "portal/subject_selection_screen.h"
#include "records/journal_client.h"
#include "records/progress_worker.h"
#include "tests/support/portal_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace quelvo::testing {

JournalSession::JournalSession(QString root, int questions, QString work_dir)
    : root_(std::move(root)), work_(std::move(work_dir)) {
    QDir().mkpath(root_ + QStringLiteral("/assets"));
    QDir().mkpath(work());
    QDir().mkpath(root_ + QStringLiteral("/base"));
    // An existing bank is kept, so `questions` has no effect on a folder that already has one.
    if (!QFileInfo::exists(root_ + QStringLiteral("/assets/Leadership.json")))
        write_bank_file(root_ + QStringLiteral("/assets"), QStringLiteral("Leadership.json"),
                        questions);
    paths::override_base_dir({root_ + QStringLiteral("/base"), std::nullopt});
}

std::vector<SittingFile> JournalSession::sittings(bool with_done) const {
    return read_sittings(sittings_dir(), {}, with_done);
}

void JournalSession::write_sitting(const JournalEntry& entry) const {
    QString why;
    // On failure QVERIFY2 marks the test failed but returns from this helper only; the calling
    // test carries on.
    QVERIFY2(SittingLog::create(sittings_dir(), entry, &why), qPrintable(why));
}

bool JournalSession::settle_storage() {
    if (!portal_)
        return true;
    bool idle = true;
    // A worker that times out does not skip the journal flush below; the result reports the worker
    // alone.
    if (ProgressWorker* worker = portal_->_progress_worker())
        idle = worker->wait_idle(30000);
    portal_->_journal_client()->flush();
    return idle;
}

JournalSession::~JournalSession() {
    close();
}

QUELVO_PRO* JournalSession::launch(bool real_boxes) {
    close();
    boxes_ = std::make_shared<ScriptedMessageBoxes>();
    window_ = std::make_unique<MainWindow>();
    window_->resize(780, 760);
    PortalEnvironment env;
    if (!real_boxes)
        env.boxes = boxes_;
    // Read on every call, so a test can move clock_now after launch().
    env.clock = [this] { return clock_now; };
    env.seed = 777;
    env.stats_dir = work();
    env.documents_dir = root_ + QStringLiteral("/Documents");
    env.open_file = [](const QString&) {};
    env.console = [this](const QString& line) { console << line; };
    const qsizetype before = console.size();
    portal_ = new QUELVO_PRO(window_.get(), env);
    // The console carries every line of the portal: the bank's loading and audit lines of the
    // construction are not the journal's, and are left out of `console`.
    console.erase(console.begin() + before, console.end());
    window_->show();
    (void)QTest::qWaitForWindowExposed(window_.get());
    portal_->show_login_page();
    settle();
    return portal_;
}

void JournalSession::close() {
    if (!window_)
        return;
    window_->close();
    window_.reset();
    // The portal was handed the window as its parent and is not deleted here; clearing the pointer
    // makes settle_storage() return true at once after a close.
    portal_ = nullptr;
    settle();
}

void JournalSession::click(QWidget* widget) {
    if (!widget)
        qFatal("a test clicked a widget that is not there");
    // The click goes to the top-level window at the widget's mapped centre, so whatever lies at
    // that point receives it.
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(top, widget->rect().center()));
    settle();
}

void JournalSession::login(const QString& name) {
    QLineEdit* entry = portal_->login_screen()->name_entry;
    if (!entry)
        return;
    entry->setFocus();
    // Names must stay within Latin-1: toLatin1() turns other characters into 0.
    for (const QChar c : name)
        QTest::keyClick(window_->windowHandle(), c.toLatin1());
    click(find<QPushButton>(portal_, QStringLiteral("start_exam_button")));
    // A centre PC asks its server first; the field is greyed while the answer is on its way.
    QVERIFY(QTest::qWaitFor(
        [this] {
            return !portal_->login_screen() || portal_->login_screen()->name_entry->isEnabled();
        },
        10000));
    settle();
}

void JournalSession::start_practice(const QString& subject) {
    if (!portal_->subject_selection_screen())
        return;
    portal_->subject_selection_screen()->general_combobox->setCurrentText(subject);
    click(find<QPushButton>(portal_, QStringLiteral("start_general_button")));
}

void JournalSession::answer(QChar letter) {
    click(find<QRadioButton>(portal_, QStringLiteral("option_") + letter));
}

void JournalSession::click_next() {
    click(find<QPushButton>(portal_, QStringLiteral("next_button")));
}

void JournalSession::click_question(int index) {
    // Zero-based: 62 opens question 63. An index out of range clicks nothing.
    if (index >= 0 && index < static_cast<int>(portal_->_exam_screen->nav_buttons.size()))
        click(portal_->_exam_screen->nav_buttons[static_cast<std::size_t>(index)]);
}

}  // namespace quelvo::testing
