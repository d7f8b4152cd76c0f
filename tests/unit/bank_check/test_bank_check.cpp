/*
 * Runs the bank checker as a separate process on a bank folder and compares its exit status and
 * printed lines with fixed text. The folder is either a fixture or a temporary one whose assets
 * subfolder the test fills before the checker starts. Start-up lines are looked up singly, while
 * the part from the findings heading to the end is compared as a whole. The statuses tested are 0
 * for a complete bank, 1 for findings or missing subjects and 2 when the check cannot run.
 */
#include "bank/catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in QString's own
// namespace; inside the unnamed namespace below it would be ignored.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

struct CheckerRun {
    int exit_code = -1;
    // Split at each newline, so output that ends in a newline leaves an empty last element; the
    // expected lists end in "" for that reason.
    QStringList lines;
};

CheckerRun run_checker(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(QUELVO_BANK_CHECK), args);
    // The exit code and the complete output exist only once the process has ended, so the wait of
    // up to 60 seconds comes before both are read.
    EXPECT_TRUE(p.waitForFinished(60000));
    CheckerRun r;
    r.exit_code = p.exitCode();
    // Standard output is text: a Windows build ends its lines with "\r\n".
    r.lines = QString::fromUtf8(p.readAllStandardOutput())
                  .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                  .split(QLatin1Char('\n'));
    return r;
}

QStringList findings_section(const QStringList& lines) {
    // A missing heading gives -1 and fails the check below without stopping the test.
    const qsizetype start = lines.indexOf("=== Bank Check Findings ===");
    EXPECT_GE(start, 0);
    return lines.mid(start);
}

QString fixture(const QString& name) {
    return QDir::cleanPath(QStringLiteral(QUELVO_TEST_DATA_DIR) + "/bank/" + name);
}

TEST(BankCheck, ReportsFindingsPerFile) {
    const QString base = fixture("checker_findings");
    // The checker names files by their absolute native paths ("Z:\\..." for "/..." on Windows).
    const QString assets =
        QDir::toNativeSeparators(QFileInfo(base).absoluteFilePath() + "/assets/");
    const CheckerRun r = run_checker({base});
    // Findings are enough for status 1; this fixture also lacks files for 91 subjects.
    EXPECT_EQ(r.exit_code, 1);
    // The start-up lines come first, as the app prints them.
    EXPECT_TRUE(r.lines.contains("[INFO] Loaded 3 from Leadership.json"));
    EXPECT_TRUE(r.lines.contains("[INFO] Loaded 0 from Code of Conduct.json"));
    EXPECT_TRUE(r.lines.contains("Leadership: total=3, bad=0"));
    EXPECT_LT(r.lines.indexOf("=== Audit Complete ==="),
              r.lines.indexOf("=== Bank Check Findings ==="));
    // The # numbers count places in the file, skipped entries included. The total of 9 is one for
    // Code of Conduct.json, five for Leadership.json and three under "Fuzzy matches".
    const QStringList expected = {
        "=== Bank Check Findings ===",
        assets + "Code of Conduct.json",
        "  no list of questions: the top level is an object without \"questions\"",
        assets + "Leadership.json",
        "  #2: not a question object, skipped",
        "  #3: duplicate of #1, dropped: \"Who leads?\"",
        "  #4: correct answer not recognized, \"A\" assumed: \"Which answer?\"",
        "  #5: empty question text: \"\"",
        "  #5: empty option D: \"\"",
        "Fuzzy matches",
        "  \"Planning Profession\" (Planning Profession.json not found) is served by " + assets +
            "Town Planning Profession.json",
        "  \"Nursing Profession\" (Nursing_Profession.json not found) is served by " + assets +
            "Nursing Profession.json",
        "  " + assets +
            "Town Planning Profession.json serves 2 subjects: "
            "\"Town Planning Profession\", \"Planning Profession\"",
        "=== 9 findings; 91 subjects without a file, 0 unreadable ===",
        ""};
    EXPECT_EQ(findings_section(r.lines), expected);
}

TEST(BankCheck, CompleteCleanBankPasses) {
    QTemporaryDir base;
    QDir().mkpath(base.path() + "/assets");
    int n = 0;
    // One file per catalogue row under its preferred name leaves no subject missing. Each QFile
    // closes at the end of its pass, so the contents are on disk before the checker starts.
    for (const auto& row : quelvo::subject_catalogue()) {
        QFile f(base.path() + "/assets/" + quelvo::preferred_file_name(row));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(R"([{"question":"Q)") + QByteArray::number(++n) +
                R"(","options":["A 1","B 2","C 3","D 4"],"answer":"C"}])");
    }
    const CheckerRun r = run_checker({base.path()});
    // No question has an explanation: said per subject, and still no finding.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(findings_section(r.lines),
              (QStringList{"=== Bank Check Findings ===", "No findings.",
                           "=== 0 findings; 0 subjects without a file, 0 unreadable ===", ""}));
    EXPECT_LT(r.lines.indexOf("=== Explanations ==="),
              r.lines.indexOf("=== Bank Check Findings ==="));
    EXPECT_TRUE(r.lines.contains("Leadership: 1 of 1 questions without an explanation"));
}

TEST(BankCheck, CountsQuestionsWithoutAnExplanationPerSubject) {
    QTemporaryDir base;
    QDir().mkpath(base.path() + "/assets");
    QFile f(base.path() + "/assets/Leadership.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Q1 and Q2 count as explained, through "explanation" and "rationale". Q3 has only a blank
    // text and Q4 has no such key, which gives 2 of 4.
    f.write(R"([
        {"question":"Q1","options":["A 1","B 2","C 3","D 4"],"answer":"C","explanation":"Why."},
        {"question":"Q2","options":["A 1","B 2","C 3","D 4"],"answer":"C","rationale":"So."},
        {"question":"Q3","options":["A 1","B 2","C 3","D 4"],"answer":"C","Explanation":" "},
        {"question":"Q4","options":["A 1","B 2","C 3","D 4"],"answer":"C"}])");
    // The file object is still in scope when the checker runs, so it is closed here to flush its
    // buffer first.
    f.close();
    const CheckerRun r = run_checker({base.path()});
    const qsizetype start = r.lines.indexOf("=== Explanations ===");
    ASSERT_GE(start, 0);
    EXPECT_EQ(r.lines.at(start + 1), "Leadership: 2 of 4 questions without an explanation");
    EXPECT_EQ(r.lines.at(start + 2), "");
    // The missing subjects are the only reason for the exit status.
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(findings_section(r.lines).at(1), "No findings.");
}

TEST(BankCheck, ShippedDemoBankHasOnlyMissingSubjects) {
    QTemporaryDir base;
    QDir().mkpath(base.path() + "/assets");
    const QDir shipped(QStringLiteral(QUELVO_SOURCE_ROOT) + "/assets");
    const QStringList files = shipped.entryList({"*.json"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), base.path() + "/assets/" + f));
    const CheckerRun r = run_checker({base.path()});
    EXPECT_EQ(r.exit_code, 1);
    int warnings = 0;
    for (const QString& line : r.lines) {
        EXPECT_FALSE(line.startsWith("[ERROR]")) << line.toStdString();
        warnings += line.startsWith("[WARN] Asset not found for: ");
    }
    // 96 is the number of subjects, and each shipped file is taken to serve exactly one. A file
    // that served two, as in the fixture above, would make this count too high.
    const qsizetype missing = 96 - files.size();
    EXPECT_EQ(warnings, missing);
    EXPECT_EQ(findings_section(r.lines),
              (QStringList{"=== Bank Check Findings ===", "No findings.",
                           "=== 0 findings; " + QString::number(missing) +
                               " subjects without a file, 0 unreadable ===",
                           ""}));
}

TEST(BankCheck, CannotRun) {
    // A folder that does not exist and a second argument both end in status 2, apart from the 1
    // that stands for a bank with something to report.
    EXPECT_EQ(run_checker({"/nonexistent/quelvo"}).exit_code, 2);
    EXPECT_EQ(run_checker({"a", "b"}).exit_code, 2);
}

}  // namespace
