// The controller's two report exports: the data they gather, the place and name of the file,
// and the viewer seam (no viewer is ever opened here).

#include "installation_settings.h"
#include "linux_tools.h"
#include "paths/path_utils.h"
#include "portal/student_portal.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace quelvo;

namespace {

// The ampersand has spaces on both sides, so dropping it for a file name leaves two spaces: "CBN
// Monetary Policy".
const QString SUBJECT = QStringLiteral("CBN & Monetary Policy");

// The "-" makes pdftotext print to its standard output, which is returned here. UTF-8 is asked for
// because the detailed report is searched for ✓ and ✗.
QString pdf_text(const QString& path) {
    return QString::fromUtf8(quelvo::testing::run_linux_tool(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
         quelvo::testing::linux_tool_path(path), QStringLiteral("-")}));
}

}  // namespace

// One object runs all the tests, so init() rebuilds the folder, window and portal before each of
// them and empties the list of opened files.
class PdfExportTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QDir(dir_->path()).mkpath(QStringLiteral("assets"));
        // The format has an alpha channel but the fill is fully opaque; the summary test relies on
        // this when it expects no soft mask.
        QImage logo(64, 64, QImage::Format_RGBA8888);
        logo.fill(QColor(0, 0, 200));
        logo.save(dir_->filePath(QStringLiteral("assets/logo.png")));
        paths::override_base_dir({dir_->path(), std::nullopt});

        opened_.clear();
        PortalEnvironment env;
        // Neither "home" nor "Documents" is made here: the summary test needs the export to create
        // them, and the failure test blocks them.
        env.documents_dir = dir_->filePath(QStringLiteral("home/Documents"));
        env.stats_dir = dir_->path();
        // A fixed clock makes the file names predictable: 7 March 2025, 14:05:09 becomes
        // 20250307_140509.
        env.clock = [] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)); };
        env.open_file = [this](const QString& path) { opened_ << path; };
        window_ = std::make_unique<MainWindow>();
        portal_ = std::make_unique<QUELVO_PRO>(window_.get(), env);
        // The apostrophe and the slash are left out of file names ("Ada ONeil2"), while the
        // summary's text keeps the name as typed.
        portal_->student_name = QStringLiteral("Ada O'Neil/2");
        portal_->sitting().begin({SUBJECT, QStringLiteral("practice"), {}});
    }

    void cleanup() {
        // The portal holds a plain pointer to the window, so it goes first.
        portal_.reset();
        window_.reset();
    }

    void summary_is_written_into_documents_and_opened() {
        const QString path = portal_->export_results_to_pdf({10, 8, 6, 2, 60});
        QCOMPARE(path, dir_->filePath(QStringLiteral(
                           "home/Documents/QUELVO_Summary_Ada ONeil2_CBN  Monetary Policy_"
                           "20250307_140509.pdf")));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(opened_, QStringList{path});
        const QString text = pdf_text(path);
        QVERIFY(text.contains(QStringLiteral("Exam Summary for Ada O'Neil/2")));
        QVERIFY(text.contains(QStringLiteral("Score (%):")));
        QVERIFY(text.contains(QStringLiteral("60.00")));
        QVERIFY(
            text.contains(QStringLiteral("Mentor: ") + QString::fromUtf8(settings::MENTOR_NAME)));
        QVERIFY(text.contains(QString::fromUtf8(settings::MENTOR_CONTACT_NUMBER)));
        // The logo from the assets folder under the base folder, with no alpha: no soft mask.
        const QString listing = QString::fromUtf8(quelvo::testing::run_linux_tool(
            QStringLiteral("pdfimages"),
            {QStringLiteral("-list"), quelvo::testing::linux_tool_path(path)}));
        // With (?m) the pattern is tried at each line of the listing: page 1, any image number, 64
        // by 64, rgb. Exactly one line may match.
        QCOMPARE(
            listing.count(QRegularExpression(QStringLiteral("(?m)^ +1 +\\d+ image +64 +64 +rgb"))),
            1);
        QVERIFY(!listing.contains(QStringLiteral("smask")));
    }

    void detailed_reads_the_current_exam() {
        QuestionItem q;
        q.question = QStringLiteral("Which rule applies?");
        q.options = {QStringLiteral("Rule one"), QStringLiteral("Rule two"), QString(), QString()};
        q.correct = QStringLiteral("B");
        // An earlier exam of the run stays beside the current one.
        portal_->sitting().begin({QStringLiteral("Other"), QStringLiteral("practice"), {q}});
        // The same question twice, with B correct: the answers B and A give one ✓ and one ✗.
        SittingStart start{SUBJECT, QStringLiteral("practice"), {q, q}};
        start.answers = {QStringLiteral("B"), QStringLiteral("A")};
        portal_->sitting().begin(std::move(start));

        const QString path = portal_->export_detailed_results_to_pdf();
        QCOMPARE(
            QFileInfo(path).fileName(),
            QStringLiteral("QUELVO_Detailed_Ada ONeil2_CBN  Monetary Policy_20250307_140509.pdf"));
        QCOMPARE(opened_, QStringList{path});
        const QString text = pdf_text(path);
        QVERIFY(text.contains(QStringLiteral("1. Which rule applies?")));
        QVERIFY(text.contains(QStringLiteral("2. Which rule applies?")));
        // A third number would mean that the question of the earlier exam had got into this
        // report.
        QVERIFY(!text.contains(QStringLiteral("3. ")));
        QVERIFY(text.contains(QStringLiteral("✓ Correct")));
        QVERIFY(text.contains(QStringLiteral("✗ Incorrect")));
    }

    void failure_writes_nothing_and_opens_nothing() {
        // A plain file named "home" means that "home/Documents" cannot be created, so both exports
        // fail and return an empty path.
        QFile blocker(dir_->filePath(QStringLiteral("home")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));  // a file where the folder should go
        blocker.close();
        QCOMPARE(portal_->export_results_to_pdf({1, 1, 1, 0, 100}), QString());
        QCOMPARE(portal_->export_detailed_results_to_pdf(), QString());
        QVERIFY(opened_.isEmpty());
        blocker.remove();
    }

  private:
    // Members are destroyed in reverse order, so the folder outlasts the window and the portal
    // even without cleanup().
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<QUELVO_PRO> portal_;
    QStringList opened_;
};

QTEST_MAIN(PdfExportTest)
#include "test_pdf_export.moc"
