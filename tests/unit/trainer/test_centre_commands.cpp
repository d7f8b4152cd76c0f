/*
 * Runs the quelvo-centre program as a separate process against a test database and judges it by
 * its exit status, its two output streams and the files it writes. The fixture first loads real
 * questions from the bank and stores made-up answers to them through the owner connection, so the
 * figures the program prints can be worked out by hand. The expected statuses are 0 for done, 1
 * for work refused and 2 for a wrong command line.
 */
#include "test_server_database.h"

#include "bank/bank_loader.h"
#include "records/question_records.h"
#include "tests/unit/reports/pdf_reader.h"
#include "trainer/pin_login.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quelvo {
namespace {

// Serves both as the bank's file name, once .json is added, and as the subject stored with each
// answer, so the two have to stay the same text.
const QString SUBJECT = QStringLiteral("Code of Conduct");

// The status stays -1 when the program did not end by itself, which no expected exit code (0, 1 or
// 2) can be mistaken for.
struct ToolRun {
    int status = -1;
    QByteArray out, err;
};

// Runs the tool to its end and collects what it wrote. waitForFinished also returns false when the
// program could not be started, so a wrong tool path ends in the same failure as a run of over 60
// seconds.
ToolRun quelvo_centre(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(QUELVO_CENTRE_TOOL), args);
    ToolRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "quelvo-centre did not finish";
        return run;
    }
    // After a crash exitCode() means nothing, so a crash is reported as -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// A file that cannot be opened reads as empty, so a comparison with the expected bytes fails
// instead of stopping the test.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own fixture object and so its own server member and answers. A failed ASSERT
// in SetUp keeps the test body from running, so the bodies can index the first three questions
// without checking.
class CentreCommands : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        BankLoader loader([] { return QStringList{QStringLiteral(QUELVO_SOURCE_DIR "/assets")}; },
                          [](const QString&) {});
        questions = loader.load_questions_by_filename(SUBJECT + QStringLiteral(".json"));
        ASSERT_GE(questions.size(), 3u);
        // 40 sittings. The second and third questions were asked in 25 of them, and the
        // stronger half of those chose a wrong option of the first question.
        std::vector<TestAnswer> answers;
        // Sittings 21 to 40 are the strong half. Sittings 16 to 40 hold all three questions, which
        // makes 25 answers for the second and third, below the 30 the report asks for.
        for (int s = 1; s <= 40; ++s) {
            const bool strong = s > 20;
            auto add = [&](int q, const QString& answer) {
                answers.push_back(
                    {s, SUBJECT, question_identity(questions[q]), answer, questions[q].correct});
            };
            const QString key0 = questions[0].correct;
            // Any option but the key will do: B when the key is A, otherwise A.
            const QString other0 =
                key0 == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
            // The weak half picks the key and the strong half the other option: 20 of 40 right,
            // with the better sittings agreeing on one wrong option. That pattern is what the
            // report should flag as a doubtful key.
            add(0, strong ? other0 : key0);
            if (s > 15) {
                // The empty string is an unanswered question, so the weaker sittings score nothing
                // here and the strong ones stand out.
                add(1, strong ? questions[1].correct : QStringLiteral(""));
                add(2, strong ? questions[2].correct : QStringLiteral(""));
            }
        }
        ASSERT_TRUE(insert_answers(server.owner(), answers));
    }
    TestServerDatabase server;
    QuestionList questions;
};

TEST_F(CentreCommands, ItemsAsCsvOnStandardOutputAndAsPdf) {
    const ToolRun csv = quelvo_centre(
        {QStringLiteral("items"), server.conninfo(), QStringLiteral("--subject"), SUBJECT});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    EXPECT_TRUE(csv.out.startsWith("\xEF\xBB\xBFQuestion id,Question,A,B,C,D,Key,Answers,"));
    // Rows end in CR LF; the empty part after the last one is skipped, or the count below would be
    // one too high.
    const QStringList lines =
        QString::fromUtf8(csv.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);  // the heads and three questions
    const QString first = questions[0].question.text();
    bool seen_first = false;
    for (const QString& line : lines.mid(1)) {
        if (line.contains(first)) {
            seen_first = true;
            // 40 answers, of which the weak half's 20 are right: 20 / 40 = 0.50.
            EXPECT_TRUE(line.contains(QStringLiteral(",40,0.50,")));
            EXPECT_TRUE(line.endsWith(QStringLiteral("key may be wrong; does not discriminate")))
                << line.toStdString();
        } else {
            EXPECT_TRUE(line.endsWith(QString::fromUtf8(",needs ≥ 30 answers")))
                << line.toStdString();
        }
    }
    EXPECT_TRUE(seen_first);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("items.pdf"));
    const ToolRun written =
        quelvo_centre({QStringLiteral("items"), server.conninfo(), QStringLiteral("--subject"),
                       SUBJECT, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    // With --pdf the report goes to the file and standard output stays empty.
    EXPECT_TRUE(written.out.isEmpty());
    const QString text = reports::testing::pdf_text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Item analysis")));
    EXPECT_TRUE(text.contains(QStringLiteral("Subject: Code of Conduct")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("key may be wrong")));
}

TEST_F(CentreCommands, CohortReportRosterAndWrongCommandLines) {
    // Exam and time are left at the defaults of TestAttempt, which the expected row below shows as
    // Law and 2026-12-01 10:00. Changing those defaults breaks this test.
    TestAttempt a;
    a.sitting = 1;
    a.student = QStringLiteral("Ada Obi");
    a.score_percent = 64;
    ASSERT_TRUE(insert_attempts(server.owner(), {a}));
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("cohort.csv"));
    const ToolRun report =
        quelvo_centre({QStringLiteral("report"), server.conninfo(), QStringLiteral("--csv"), csv,
                       QStringLiteral("--exam"), QStringLiteral("Law")});
    ASSERT_EQ(report.status, 0) << report.err.toStdString();
    EXPECT_EQ(read_file(csv), QByteArray("\xEF\xBB\xBF"
                                         "Student,Exam,Attempts,Best %,Best result,Last %,"
                                         "Last result,Last taken\r\n"
                                         "Ada Obi,Law,1,64,pass,64,pass,2026-12-01 10:00\r\n"));

    const QString roster = dir.filePath(QStringLiteral("roster.csv"));
    QFile file(roster);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("name,staff number\nAda Obi,PS-1\nBen,PS-1\n");
    // Closing writes out the buffered text before the other process reads the file.
    file.close();
    const ToolRun refused = quelvo_centre({QStringLiteral("roster"), server.conninfo(), roster});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("line 3: the staff number \"PS-1\" is there twice"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This roster has no heading line, and the import has to take it as well.
    file.write("Ada Obi,PS-1\nBen,PS-2\n");
    file.close();
    const ToolRun imported = quelvo_centre({QStringLiteral("roster"), server.conninfo(), roster});
    EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
    QString why;
    // A person fresh from the roster is already in the new_pin state. Setting a PIN first makes
    // the state checked after the reset prove that the reset did something.
    ASSERT_TRUE(set_first_pin(server.as(TEST_APP_ROLE), QStringLiteral("Ben"),
                              QStringLiteral("1234"), &why));
    EXPECT_EQ(quelvo_centre({QStringLiteral("reset-pin"), server.conninfo(), QStringLiteral("Ben")})
                  .status,
              0);
    EXPECT_EQ(pin_status(server.as(TEST_APP_ROLE), QStringLiteral("Ben"), &why)->state,
              PinState::new_pin);
    // Cy is not on the roster: a well-formed command that cannot be carried out gives 1, not 2.
    EXPECT_EQ(quelvo_centre({QStringLiteral("reset-pin"), server.conninfo(), QStringLiteral("Cy")})
                  .status,
              1);

    // In turn: items without its subject, two output formats at once, a date that is not in the
    // accepted form, and an option with its value left out.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("items"), server.conninfo()},
          QStringList{QStringLiteral("report"), server.conninfo(), QStringLiteral("--csv"), csv,
                      QStringLiteral("--pdf"), csv},
          QStringList{QStringLiteral("report"), server.conninfo(), QStringLiteral("--from"),
                      QStringLiteral("1 Dec")},
          QStringList{QStringLiteral("report"), server.conninfo(), QStringLiteral("--csv")}}) {
        const ToolRun run = quelvo_centre(wrong);
        EXPECT_EQ(run.status, 2) << wrong.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

}  // namespace
}  // namespace quelvo
