// Report files on a real file system: names of any length in any script are shortened to fit
// its limits, and a full disk leaves no report, partial or whole, under the real name.
#include "reports/report_files.h"
#include "tests/support/small_disk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace quelvo::reports {
namespace {

using quelvo::testing::SmallDisk;

const QDateTime WHEN(QDate(2025, 3, 7), QTime(14, 5, 9));

QString repeated(const char* utf8, int times) {
    return QString::fromUtf8(utf8).repeated(times);
}

// Whether `cut` ends at a character (grapheme) boundary of `whole`, of which it is the start.
bool cut_at_character(const QString& whole, const QString& cut) {
    if (!whole.startsWith(cut))
        return false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    graphemes.setPosition(cut.size());
    return graphemes.isAtBoundary();
}

TEST(ReportFiles, LongNamesAreShortenedAtACharacterAndKeepTheTimestamp) {
    struct Case {
        const char* what;
        QString name;
        QString subject;
    };
    const std::vector<Case> cases = {
        {"310 letters without a space", repeated("a", 310), QStringLiteral("Ethics")},
        {"120 CJK characters", repeated("李", 120), QStringLiteral("Civil Service Rules")},
        {"80 Devanagari letters with vowel signs", repeated("नि", 80),
         QStringLiteral("Financial Regulations")},
        {"emoji outside the basic plane", repeated("😀", 100), QStringLiteral("REAL EXAM")},
        {"long name and long subject", repeated("Ọ", 200), repeated("ß", 200)},
        {"100,000 characters", repeated("ab ", 33334), QStringLiteral("Ethics")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            report_file_path(QStringLiteral("/x/Documents"), QStringLiteral("QUELVO_Summary_"),
                             c.name, c.subject, WHEN);
        const QString file = QFileInfo(path).fileName();
        EXPECT_LE(file.toUtf8().size() + 5, 255);  // with ".part" while it is written
        EXPECT_LE(file.size() + 5, 255);
        EXPECT_TRUE(file.startsWith(QStringLiteral("QUELVO_Summary_")));
        EXPECT_TRUE(file.endsWith(QStringLiteral("_20250307_140509.pdf")));
        // The middle is the name, then the subject, each cut at a whole character.
        const QString middle = file.mid(15, file.size() - 15 - 20);
        const qsizetype split = middle.lastIndexOf(u'_');
        ASSERT_GT(split, 0);
        const QString name = middle.left(split);
        const QString subject = middle.mid(split + 1);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(subject.isEmpty());
        EXPECT_TRUE(cut_at_character(c.name, name)) << name.toStdString();
        EXPECT_TRUE(cut_at_character(c.subject, subject)) << subject.toStdString();
        // A subject short enough stays whole.
        if (c.subject.size() < 30) {
            EXPECT_EQ(subject, c.subject);
        }
    }
}

TEST(ReportFiles, AWindowsPathLimitShortensTheNameFurther) {
    // A Windows folder of 150 characters leaves 259 - 150 - 1 - 5 = 103 for the name.
    const QString name =
        fit_report_name(QStringLiteral("QUELVO_Detailed_"), repeated("x", 300),
                        QStringLiteral("Ethics"), QStringLiteral("_20250307_140509.pdf"), 250, 103);
    EXPECT_EQ(name.size(), 103);
    EXPECT_EQ(name, "QUELVO_Detailed_" + repeated("x", 103 - 16 - 1 - 6 - 20) +
                        "_Ethics_20250307_140509.pdf");
    // A short name is left alone.
    EXPECT_EQ(fit_report_name("P_", "Ada", "Law", "_T.pdf", 250, 250), "P_Ada_Law_T.pdf");
}

TEST(ReportFiles, ReportsWithLongNamesAreWrittenOnARealFileSystem) {
    QTemporaryDir dir;
    for (const QString& name :
         {repeated("李", 120), repeated("नि", 80), repeated("a", 310), repeated("😀", 100)}) {
        const QString path = report_file_path(dir.path(), QStringLiteral("QUELVO_Detailed_"), name,
                                              QStringLiteral("Civil Service Rules"), WHEN);
        EXPECT_TRUE(write_report_file(path, "%PDF-1.3 report")) << path.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "%PDF-1.3 report");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST(ReportFiles, AFullDiskLeavesNoPartialReport) {
    SmallDisk disk("128k");
    REQUIRE_MOUNTED(disk);
    const QString path = disk.path(QStringLiteral("QUELVO_Summary_Ada_Ethics_20250307_140509.pdf"));
    ASSERT_TRUE(write_report_file(path, "old report"));
    const QByteArray report(40000, 'r');
    // From room to spare down to a full disk, a few hundred bytes at a time.
    int written = 0;
    int refused = 0;
    for (qint64 room = 60000; room >= 0; room -= 700) {
        SCOPED_TRACE("free bytes left: " + std::to_string(room));
        QFile::remove(disk.path("fill"));
        ASSERT_TRUE(write_report_file(path, "old report"));
        disk.fill_leaving(room);
        const bool ok = write_report_file(path, report);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), ok ? report : QByteArray("old report"));
        (ok ? written : refused)++;
        // Never a ".part" left behind.
        EXPECT_EQ(disk.entries(), (QStringList{path.section('/', -1), "fill"}));
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(refused, 0);
}

// A write killed between "<name>.pdf.part" and its rename leaves the part: the next start
// removes it once it is older than any report write, and nothing else.
TEST(ReportFiles, PartsLeftByAKilledWriteAreRemovedOnceStale) {
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    struct Entry {
        const char* name;
        qint64 age_secs;
        bool removed;
    };
    const Entry entries[] = {
        {"QUELVO_Summary_Ada_Ethics_20250307_140509.pdf.part", 3600, true},
        {"QUELVO_Detailed_Ada_Ethics_20250307_140509.pdf.part", STALE_PART_AGE_SECS + 5, true},
        {"QUELVO_Summary_Bola_Law_20250307_140509.pdf.part", 5, false},  // being written
        {"QUELVO_Summary_Ada_Ethics_20250307_140509.pdf", 3600, false},
        {"notes.part", 3600, false},
        {"thesis.pdf.partial", 3600, false},
    };
    for (const Entry& entry : entries) {
        QFile file(dir.filePath(QString::fromUtf8(entry.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 half");
        file.flush();
        ASSERT_TRUE(
            file.setFileTime(now.addSecs(-entry.age_secs), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(remove_stale_report_parts(dir.path(), now), 2);
    for (const Entry& entry : entries)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromUtf8(entry.name))), !entry.removed)
            << entry.name;
}

}  // namespace
}  // namespace quelvo::reports
