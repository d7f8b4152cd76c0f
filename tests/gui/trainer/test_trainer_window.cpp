// The trainer's window against the centre tests' throwaway server: a trainer signs in, reads
// the cohort and the item analysis, and exports both; a wrong password says why.

#include "bank/bank_loader.h"
#include "centre/roster_schema.h"
#include "centre/server_connection.h"
#include "centre/server_schema.h"
#include "records/question_records.h"
#include "tests/support/window_input.h"
#include "trainer_window.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUuid>

using namespace quelvo;
using namespace quelvo::testing;

namespace {

// Serves as the bank's file name without ".json", as the subject in the inserted rows and as the
// text expected in the window, so a file of this name must exist in the assets.
const QString SUBJECT = QStringLiteral("Code of Conduct");

// Reads one small file from the directory named by the environment variable. A file that cannot be
// opened gives the same empty string as an empty one. Trimming drops the final line break, so that
// callers can append to the value.
QString state(const char* name) {
    QFile file(qEnvironmentVariable("QUELVO_CENTRE_TEST_STATE") + QLatin1Char('/') +
               QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(db);
    bool ok = false;
    if (values.isEmpty()) {
        ok = query.exec(sql);  // statements such as CREATE DATABASE cannot be prepared
    } else {
        // Values are bound by position, so the list must follow the order of the question marks in
        // the statement.
        query.prepare(sql);
        for (const QVariant& v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (ok)
        return true;
    qWarning("%s", qPrintable(query.lastError().text()));
    return false;
}

// Pads the number to the twelve digits of a UUID's last group: 7 gives
// 00000000-0000-0000-0000-000000000007. Being repeatable, it lets a sitting's question records
// point to its attempt row.
QString key_of(int sitting) {
    return QStringLiteral("00000000-0000-0000-0000-%1").arg(sitting, 12, 10, QLatin1Char('0'));
}

// A database of its own with 40 sittings of three questions: in the first, the stronger half
// chose a wrong option, as when the key is wrong; the other two only they answered, right.
QString make_database() {
    const QString base = state("conninfo");
    ServerConnection admin(base);
    QString why;
    if (!admin.open(&why)) {
        qWarning("%s", qPrintable(why));
        return {};
    }
    // Id128 gives 32 hex digits without braces or hyphens, and the leading letter makes the whole
    // a valid unquoted name. A new one per run keeps runs from colliding.
    const QString name = QStringLiteral("w_") + QUuid::createUuid().toString(QUuid::Id128);
    if (!exec(admin.database(), QStringLiteral("CREATE DATABASE %1").arg(name)))
        return {};
    // A PostgreSQL connection belongs to one database, so the new one needs a second connection;
    // the first serves only to create it.
    ServerConnection owner(base + QStringLiteral(" dbname=") + name);
    // The order matters: the tables must exist before rights on them can be granted. The chain
    // stops at the first failure, which leaves its reason in why.
    if (!owner.open(&why) || !migrate_server(owner.database(), &why) ||
        !grant_app_role(owner.database(), QStringLiteral("quelvo_app"), &why) ||
        !grant_roster_rights(owner.database(), QStringLiteral("quelvo_app"),
                             QStringLiteral("quelvo_trainer"), &why)) {
        qWarning("%s", qPrintable(why));
        return {};
    }
    BankLoader loader([] { return QStringList{QStringLiteral(QUELVO_SOURCE_DIR "/assets")}; },
                      [](const QString&) {});
    const QuestionList questions = loader.load_questions_by_filename(SUBJECT + ".json");
    // The loop below reads questions[0] to questions[2] unchecked.
    if (questions.size() < 3)
        return {};
    QSqlDatabase& db = owner.database();
    for (int s = 1; s <= 40; ++s) {
        // Sittings 1 to 20 are the weaker half and 21 to 40 the stronger. The stored percentages
        // fit the answers written below: two of three right is 67, one of three is 33.
        const bool strong = s > 20;
        const QString student = strong ? QStringLiteral("Ada Obi") : QStringLiteral("Ben Eze");
        if (!exec(db,
                  QStringLiteral(
                      "INSERT INTO attempt VALUES (?::uuid, 'C', 'PC-01', ?, ?, 'simulation', ?,"
                      " timestamp '2026-12-01' + ? * interval '1 hour', ?, 3, 3, 1, 2, ?, '',"
                      " NULL, now())"),
                  {key_of(s), student, SUBJECT, SUBJECT, s, s, strong ? 67 : 33}))
            return {};
        for (int q = 0; q < 3; ++q) {
            // Starts from the right answer, which stands for the weaker half on the first question
            // and for the stronger half on the other two.
            QString answer = questions[q].correct;
            // Picks an option that is sure to differ from the key: B if the key is A, otherwise A.
            // This pattern, with the weak right and the strong wrong, is what the item analysis
            // has to flag.
            if (q == 0 && strong)
                answer = answer == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
            if (q > 0 && !strong)
                answer = QStringLiteral("");
            if (!exec(db,
                      QStringLiteral("INSERT INTO question_record VALUES (gen_random_uuid(),"
                                     " ?::uuid, 'C', 'PC-01', ?, ?, 'simulation', ?, ?, ?, ?,"
                                     " timestamp '2026-12-01', 1, now())"),
                      {key_of(s), student, SUBJECT, SUBJECT, question_identity(questions[q]),
                       answer, questions[q].correct}))
                return {};
        }
    }
    return name;
}

// Gives null if there is no such child, which the wrong password test uses to show that no tabs
// exist.
template <class T>
T* find(QWidget* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}

// Selects and deletes the old text first, so that a prefilled field cannot leave characters in
// front of the new ones.
void retype(QLineEdit* edit, const QString& text) {
    click_through_window(edit);
    key_through_window(edit, Qt::Key_A, Qt::ControlModifier);
    key_through_window(edit, Qt::Key_Delete);
    type_through_window(edit, text);
}

}  // namespace

class TestTrainerWindow : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void wrong_password_says_why();
    void trainer_reads_and_exports_both_views();

  private:
    QString database_;
    // What the window would have exported: the table for the chosen format, and true for PDF. The
    // counts checked below hold because only one test exports.
    std::vector<std::pair<ExportTable, bool>> saved_;
    std::unique_ptr<TrainerWindow> open_window();
};

// Qt Test runs this before the other slots and skips them if it fails. The environment has to be
// set here, before any window is made.
void TestTrainerWindow::initTestCase() {
    database_ = make_database();
    QVERIFY2(!database_.isEmpty(), "the test server's database could not be made");
    const QString conninfo = state("conninfo");
    qputenv("QUELVO_CENTRE_HOST", "127.0.0.1");
    // Cuts the port out of the connection string: "port=5433 user=x" gives "5433 user=x" after the
    // first section and "5433" after the second.
    qputenv("QUELVO_CENTRE_PORT",
            conninfo.section(QStringLiteral("port="), 1).section(QLatin1Char(' '), 0, 0).toUtf8());
    qputenv("QUELVO_CENTRE_DATABASE", database_.toUtf8());
}

std::unique_ptr<TrainerWindow> TestTrainerWindow::open_window() {
    // This callback takes the place of saving a file, so the tests can inspect the tables
    // directly.
    auto window = std::make_unique<TrainerWindow>(
        [this](QWidget*, const ExportTable& csv, const ExportTable& pdf, bool as_pdf) {
            saved_.push_back({as_pdf ? pdf : csv, as_pdf});
        });
    window->show();
    // A window that never appears gives null, so callers must check the result before use.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // The owner's role of the test server: its password is in the test's password file.
    retype(find<QLineEdit>(window.get(), "sign_in_user"), QStringLiteral("quelvo_owner"));
    return window;
}

void TestTrainerWindow::wrong_password_says_why() {
    auto window = open_window();
    QVERIFY(window);
    retype(find<QLineEdit>(window.get(), "sign_in_password"), QStringLiteral("not-it"));
    click_through_window(find<QPushButton>(window.get(), "sign_in_button"));
    auto* status = find<QLabel>(window.get(), "sign_in_status");
    // Retried until the text arrives, as the server's refusal need not be there when the click
    // returns.
    QTRY_VERIFY(status->text().contains(QStringLiteral("password authentication failed")));
    // The message shown must not repeat the password that was typed.
    QVERIFY(!status->text().contains(QStringLiteral("not-it")));
    QVERIFY(!find<QTabWidget>(window.get(), "trainer_tabs"));
}

void TestTrainerWindow::trainer_reads_and_exports_both_views() {
    auto window = open_window();
    QVERIFY(window);
    click_through_window(find<QPushButton>(window.get(), "sign_in_button"));
    QTabWidget* tabs = nullptr;
    // The assignment sits inside the retried condition because the tabs are absent until sign-in
    // succeeds; each try looks them up again.
    QTRY_VERIFY((tabs = find<QTabWidget>(window.get(), "trainer_tabs")) && tabs->isVisible());

    // The cohort: one row per student and exam, sorted by name, pass and fail in words.
    auto* cohort = find<QTableView>(window.get(), "cohort_table");
    // Forty sittings come down to two rows, as there are two students and one exam.
    QCOMPARE(cohort->model()->rowCount(), 2);
    QCOMPARE(cohort->model()->index(0, 0).data().toString(), QStringLiteral("Ada Obi"));
    // All of a student's sittings carry the same percentage, so 67 is expected however the column
    // combines them.
    QCOMPARE(cohort->model()->index(0, 3).data().toString(), QStringLiteral("67 % pass"));
    QCOMPARE(cohort->model()->index(1, 4).data().toString(), QStringLiteral("33 % fail"));
    QVERIFY(find<QLabel>(window.get(), "cohort_weakest")->text().contains(SUBJECT));
    click_through_window(find<QPushButton>(window.get(), "cohort_export_csv"));
    QCOMPARE(saved_.size(), 1u);
    QCOMPARE(saved_[0].first.title, QStringLiteral("Cohort"));
    QCOMPARE(saved_[0].first.rows.size(), 2u);
    QCOMPARE(saved_[0].second, false);

    // Item analysis: the wrongly keyed question is flagged with its reason.
    QTabBar* bar = tabs->tabBar();
    // Clicks the second tab itself instead of setting the index, so the switch goes the way a
    // trainer's click does.
    click_through_window(bar, bar->tabRect(1).center());
    QTRY_COMPARE(tabs->currentIndex(), 1);
    auto* items = find<QTableView>(window.get(), "items_table");
    QCOMPARE(find<QComboBox>(window.get(), "items_subject")->currentText(), SUBJECT);
    QCOMPARE(items->model()->rowCount(), 3);
    QStringList flags;
    for (int r = 0; r < 3; ++r)
        flags << items->model()->index(r, 6).data().toString();
    // Sorting makes the check independent of the order of the rows: the two empty flags come
    // first, the single filled one last.
    flags.sort();
    QCOMPARE(flags, QStringList({QString(), QString(),
                                 QStringLiteral("key may be wrong; does not discriminate")}));
    click_through_window(find<QPushButton>(window.get(), "items_export_pdf"));
    QCOMPARE(saved_.size(), 2u);
    // True shows that the PDF table was handed over; the earlier CSV export stays in saved_[0].
    QCOMPARE(saved_[1].second, true);
    QCOMPARE(saved_[1].first.subtitle, QStringLiteral("Subject: ") + SUBJECT);
    QCOMPARE(saved_[1].first.rows.size(), 3u);
}

QTEST_MAIN(TestTrainerWindow)
#include "test_trainer_window.moc"
