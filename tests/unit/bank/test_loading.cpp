/*
 * Checks the loading of bank files, from the file on disk to the questions: one file by name,
 * files that cannot be parsed or are not regular files, the size limit, the budget that makes
 * large files take turns, and the full bank. The loading cases write files into the numbered
 * folders of an AssetFolders fixture and run a BankLoader over them. They then compare the
 * questions, the log lines word for word and the report handed to the observer, so a reworded
 * message fails here too. The helper load() gathers these three for a single file, while the cases
 * for the full bank build their own loader to set its thread count.
 */
#include "bank/bank_file_reader.h"
#include "bank/catalogue.h"
#include "bank/load_budget.h"

#include "bank_fixture.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace quelvo {
namespace {

using testing_support::AssetFolders;

// Two malformed cases below cut this text by byte count, so a change near its start moves the
// place where they break off.
const QByteArray ONE_QUESTION =
    R"([{"question":"Q","options":{"A":"a","B":"b","C":"c","D":"d"},"correct":"B"}])";

// What one load leaves behind: the questions, the log lines in order, and the last report the
// observer was given.
struct Loaded {
    QuestionList list;
    QStringList lines;
    SubjectLoadReport report;
};

// The loader and its observer both hold references into out, so out is declared first and outlives
// the loader.
Loaded load(const AssetFolders& a, const QString& name) {
    Loaded out;
    BankLoader loader = a.loader(out.lines);
    loader.set_report_observer([&](const SubjectLoadReport& r) { out.report = r; });
    out.list = loader.load_questions_by_filename(name);
    return out;
}

// Nine elements: five objects, of which one is a repeat, and four values that are no objects.
// Records are compared after normalizing, so "answer":"a" in the second equals "correct":"A" in
// the first. Another correct letter, or a capital in an option or the question, makes a different
// record.
TEST(LoadFile, DropsRepeatedRecordsOfTheSameFile) {
    AssetFolders a;
    a.write(0, "Leadership.json", R"([
        {"question":"Q","options":{"A":"x","B":"y"},"correct":"A"},
        {"question":"Q","options":{"A":"x","B":"y"},"answer":"a"},
        {"question":"Q","options":{"A":"x","B":"y"},"correct":"B"},
        {"question":"Q","options":{"A":"X","B":"y"},"correct":"A"},
        {"question":"q","options":{"A":"x","B":"y"},"correct":"A"},
        7, "text", null, [1]
    ])");
    const Loaded l = load(a, "Leadership.json");
    // The line counts the records kept, not the elements: 9 - 4 non-objects - 1 repeat = 4.
    EXPECT_EQ(l.lines, QStringList{"[INFO] Loaded 4 from Leadership.json"});
    ASSERT_EQ(l.list.size(), 4u);
    EXPECT_EQ(l.list[1].correct, "B");
    EXPECT_EQ(l.list[2].options[0], "X");
    ASSERT_EQ(l.report.duplicates.size(), 1u);
    // Elements are numbered from 1 here: element 2 repeats element 1.
    EXPECT_EQ(l.report.duplicates[0].first.element, 2);
    EXPECT_EQ(l.report.duplicates[0].second, 1);
    EXPECT_EQ(l.report.non_objects.size(), 4u);
}

TEST(LoadFile, QuestionsMemberLoadsLikeTheList) {
    AssetFolders a;
    a.write(0, "A.json", ONE_QUESTION);
    // The member "questions" comes twice, first empty and then with the record. The later one
    // counts, so one question is loaded and not none.
    a.write(0, "B.json", "{\"title\":\"x\",\"questions\":[],\"questions\":" + ONE_QUESTION + "}");
    const Loaded list = load(a, "A.json");
    const Loaded object = load(a, "B.json");
    EXPECT_EQ(object.lines, QStringList{"[INFO] Loaded 1 from B.json"});
    EXPECT_EQ(list.list, object.list);
}

// The wanted name has an underscore and the file a blank. The log line must name the file that was
// read, and the report must say that the name was not an exact match.
TEST(LoadFile, FuzzyMatchNamesTheFileRead) {
    AssetFolders a;
    a.write(0, "Nursing Profession.json", ONE_QUESTION);
    const Loaded l = load(a, "Nursing_Profession.json");
    EXPECT_EQ(l.lines, QStringList{"[INFO] Loaded 1 from Nursing Profession.json"});
    EXPECT_TRUE(l.report.fuzzy);
}

TEST(LoadFile, MissingFileGivesTwoWarnings) {
    AssetFolders a(2);
    const Loaded l = load(a, "Leadership.json");
    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(l.lines, (QStringList{"[WARN] Asset not found for: Leadership.json",
                                    "[WARN] Looked in: ['" + a.folders()[0] + "', '" +
                                        a.folders()[1] + "']"}));
    EXPECT_TRUE(l.list.empty());
}

// Valid JSON without a list of questions is no read error: the log has an ordinary line with a
// count of 0, and the reason is found in the report alone. An object under "questions" counts as
// another shape too, even if it looks like a record.
TEST(LoadFile, TopLevelOfAnotherShapeGivesNoQuestions) {
    for (const char* top : {R"({"items":[{"question":"x"}]})", R"({"questions":{"question":"x"}})",
                            R"("text")", "12", "true", "false", "null", "{}"}) {
        AssetFolders a;
        a.write(0, "Leadership.json", top);
        const Loaded l = load(a, "Leadership.json");
        EXPECT_EQ(l.lines, QStringList{"[INFO] Loaded 0 from Leadership.json"}) << top;
        EXPECT_FALSE(l.report.top_level_problem.isEmpty()) << top;
    }
}

// The reason is the end of the expected error line, after the path and a colon.
struct BadFile {
    const char* name;
    QByteArray bytes;
    const char* reason;
};

class MalformedFile : public testing::TestWithParam<BadFile> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Failures then show the case's name instead of its bytes.
void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.name;
}

TEST_P(MalformedFile, GivesErrorLineAndEmptySubject) {
    AssetFolders a;
    a.write(0, "Leadership.json", GetParam().bytes);
    const Loaded l = load(a, "Leadership.json");
    EXPECT_EQ(l.lines, QStringList{"[ERROR] Unable to read " + a.path(0, "Leadership.json") + ": " +
                                   GetParam().reason});
    EXPECT_TRUE(l.list.empty());
    EXPECT_EQ(l.report.outcome, SubjectLoadReport::Outcome::unreadable);
}

// Whatever list the text in before opens stays open, as only the depth brackets are closed. The
// expected reason is still the depth, not the missing bracket.
QByteArray nested(int depth, const QByteArray& before = {}) {
    return before + QByteArray(depth, '[') + QByteArray(depth, ']');
}

// The first 30 bytes of ONE_QUESTION end in {"A, inside a string, while the first 16 end right
// after "Q", between two members; the two cuts give different reasons. The byte E9 stands in a
// literal of its own because a raw string does not read escapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFile,
    testing::Values(
        BadFile{"bom", "\xEF\xBB\xBF" + ONE_QUESTION,
                "UTF-8 byte-order mark at the start of the file"},
        BadFile{"invalid_utf8",
                R"([{"question":"caf)"
                "\xE9"
                R"("}])",
                "The input is not valid UTF-8"},
        BadFile{"truncated_in_text", ONE_QUESTION.left(30),
                "A string is opened, but never closed."},
        BadFile{"truncated_after_member", ONE_QUESTION.left(16),
                "The JSON document has an improper structure: missing or superfluous commas, "
                "braces, missing keys, etc."},
        BadFile{"empty", "", "Empty: no JSON found"},
        BadFile{"nan_literal", "[NaN]",
                "The JSON document has an improper structure: missing or superfluous commas, "
                "braces, missing keys, etc."},
        BadFile{"deep_nesting", nested(100000),
                "The JSON document was too deep (too many nested objects and arrays)"},
        BadFile{"deep_nesting_after_big_integer",
                nested(100000, "[123456789012345678901234567890,"),
                "The JSON document was too deep (too many nested objects and arrays)"},
        BadFile{"number_too_large", "[1e999]", "Problem while parsing a number"}),
    [](const auto& info) { return std::string(info.param.name); });

// An integer too large for 64 bits is read as a floating-point number instead of failing the file.
// The 30 digits become 17 significant ones with the exponent 29, and the small integer beside it
// keeps its plain form.
TEST(LoadFile, IntegersBeyondSixtyFourBitsStillLoad) {
    AssetFolders a;
    a.write(0, "Leadership.json",
            R"([{"question":123456789012345678901234567890,"options":{"A":1,"B":-0}}])");
    const Loaded l = load(a, "Leadership.json");
    EXPECT_EQ(l.lines, QStringList{"[INFO] Loaded 1 from Leadership.json"});
    ASSERT_EQ(l.list.size(), 1u);
    EXPECT_EQ(l.list[0].question, "1.2345678901234568e+29");
    EXPECT_EQ(l.list[0].options[0], "1");
}

TEST(LoadFile, FiftyMegabyteFile) {
    AssetFolders a;
    QByteArray big = "[";
    const QByteArray padding(1000, 'x');
    int count = 0;
    while (big.size() < 50 * 1024 * 1024) {
        // The running number makes each question different; equal records would be dropped as
        // repeats and the count would not hold. At a little over 1000 bytes a record, the file
        // gets about 50,000 of them.
        big += "{\"question\":\"" + QByteArray::number(count++) + padding +
               "\",\"options\":[\"A 1\",\"B 2\"],\"answer\":\"B\"},";
    }
    // The last record left a comma behind, so one more element is needed before the bracket. A
    // number is no record and does not add to the count.
    big += "7]";
    a.write(0, "Leadership.json", big);
    const Loaded l = load(a, "Leadership.json");
    EXPECT_EQ(l.lines,
              QStringList{"[INFO] Loaded " + QString::number(count) + " from Leadership.json"});
}

// Only regular files are read. A named pipe would block the opening for good, a device would
// be read without end; each is refused, before any read, with its kind named.
struct SpecialFile {
    const char* name;
    const char* reason;
    bool (*make)(const QString& path);  // false where the platform has no such file
};

void PrintTo(const SpecialFile& f, std::ostream* os) {
    *os << f.name;
}

class SpecialFileAsBankFile : public testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialFileAsBankFile, GivesErrorLineAndEmptySubject) {
    AssetFolders a;
    const QString path = a.path(0, "Leadership.json");
    // A false from make skips the case, for instance where the device to link to does not exist.
    if (!GetParam().make(path))
        GTEST_SKIP() << "no such file on this platform";
    const QString expected = "[ERROR] Unable to read " + path + ": " + GetParam().reason;

    const Loaded l = load(a, "Leadership.json");
    EXPECT_EQ(l.lines, QStringList{expected});
    EXPECT_TRUE(l.list.empty());
    EXPECT_EQ(l.report.outcome, SubjectLoadReport::Outcome::unreadable);

    // The whole start-up goes on past it, on every thread count.
    a.write(0, "Code of Conduct.json", ONE_QUESTION);
    // The other subjects of the catalogue log lines as well, so the two of interest are looked for
    // among them.
    for (unsigned threads : {1u, 0u}) {
        QStringList lines;
        BankLoader loader = a.loader(lines);
        loader.set_thread_count(threads);
        const QuestionBank bank = loader.load_full_question_bank();
        EXPECT_TRUE(lines.contains(expected));
        EXPECT_TRUE(lines.contains("[INFO] Loaded 1 from Code of Conduct.json"));
        // A subject whose file was refused stays in the bank with an empty list, so there is a
        // list to look at.
        EXPECT_TRUE(find_subject(bank, "Leadership")->empty());
    }
}

// The target is checked first because a symbolic link can be made to a path that does not exist.
bool link_to(const QString& target, const QString& path) {
#ifdef Q_OS_UNIX
    return QFileInfo::exists(target) && QFile::link(target, path);
#else
    (void)target;
    (void)path;
    return false;
#endif
}

bool make_fifo(const QString& path) {
#ifdef Q_OS_UNIX
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    (void)path;
    return false;
#endif
}

// The links show that the kind is judged by what a link leads to, not by the link itself. The
// folder shows that an exact name is taken even when it belongs to a folder: the result is a read
// error, not the warning for a missing asset.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFileAsBankFile,
    testing::Values(SpecialFile{"fifo", "not a regular file (a named pipe (FIFO))", make_fifo},
                    SpecialFile{"link_to_dev_zero", "not a regular file (a character device)",
                                [](const QString& path) { return link_to("/dev/zero", path); }},
                    SpecialFile{"link_to_dev_urandom", "not a regular file (a character device)",
                                [](const QString& path) { return link_to("/dev/urandom", path); }},
                    SpecialFile{"folder", "not a regular file (a folder)",
                                [](const QString& path) { return QDir().mkdir(path); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file over the size limit is refused by its size, without reading it: here a sparse file
// of a few blocks on disk. A file of exactly the limit is read.
TEST(LoadFile, SizeLimitPerBankFile) {
    AssetFolders a;
    const QString path = a.path(0, "Leadership.json");
    {
        QFile sparse(path);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(MAX_BANK_FILE_BYTES + 1));
    }
    const Loaded over = load(a, "Leadership.json");
    // One byte over the limit still rounds to 64.0 MB, so only the byte counts in the message tell
    // the two sizes apart.
    EXPECT_EQ(over.lines, QStringList{"[ERROR] Unable to read " + path +
                                      ": the file is 64.0 MB (67108865 bytes), larger than the "
                                      "limit of 64 MB (67108864 bytes) for a bank file"});
    EXPECT_TRUE(over.list.empty());
    EXPECT_EQ(over.report.outcome, SubjectLoadReport::Outcome::unreadable);

    {
        QFile at_limit(path);
        ASSERT_TRUE(at_limit.open(QIODevice::WriteOnly));
        // A list inside a list: its single element is no object, so a file that was read gives 0
        // questions and no error line.
        const QByteArray list = "[" + ONE_QUESTION + "]";
        at_limit.write(list);
        ASSERT_TRUE(at_limit.resize(MAX_BANK_FILE_BYTES));
        // Writing must go on right behind the list, over the zero bytes that resize() added, since
        // those are not white space in JSON.
        ASSERT_TRUE(at_limit.seek(list.size()));
        // Spaces after the list, written in large steps: the file is real, not sparse.
        const QByteArray spaces(4 * 1024 * 1024, ' ');
        qint64 left = MAX_BANK_FILE_BYTES - list.size();
        while (left > 0) {
            // The limit is 16 steps of 4 MB; the last one is shorter by the length of the list, so
            // the file ends exactly at the limit.
            const qint64 n = std::min<qint64>(left, spaces.size());
            ASSERT_EQ(at_limit.write(spaces.constData(), n), n);
            left -= n;
        }
    }
    ASSERT_EQ(QFileInfo(path).size(), MAX_BANK_FILE_BYTES);
    const Loaded at = load(a, "Leadership.json");
    EXPECT_EQ(at.lines, QStringList{"[INFO] Loaded 0 from Leadership.json"});
}

// 80 + 20 fills the budget of 100 exactly and is let through. The 90 must wait until both are
// released.
TEST(LoadBudget, LargeFilesTakeTurnsAndSmallOnesPass) {
    LoadBudget budget(100);
    budget.acquire(80);
    budget.acquire(20);  // fits beside it
    std::atomic<bool> passed{false};
    std::thread large([&] {
        budget.acquire(90);
        passed = true;
    });
    // A pause too short for the other thread to start cannot fail the test, since passed is then
    // still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed);
    budget.release(80);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(passed);  // 20 + 90 is still over
    budget.release(20);
    large.join();
    EXPECT_TRUE(passed);
    EXPECT_EQ(budget.in_work(), 90);
    budget.release(90);
    // Without this exception a file larger than the whole budget would wait forever, and so would
    // this test.
    budget.acquire(500);  // over the whole budget, alone: let through
    EXPECT_EQ(budget.in_work(), 500);
}

// Three subjects have a file, one of them broken, and the others have none. The expected lines are
// built by walking the catalogue, so both their wording and their order are checked.
TEST(FullBank, PrintsOneResultPerSubjectInCatalogueOrder) {
    AssetFolders a(2);
    a.write(0, "Leadership.json", ONE_QUESTION);
    a.write(1, "Nursing Profession.json", ONE_QUESTION);
    a.write(1, "Code of Conduct.json", "[");
    const QString looked_in = "[WARN] Looked in: ['" + a.folders().join("', '") + "']";

    QStringList expected;
    for (const auto& row : subject_catalogue()) {
        const QString file = preferred_file_name(row);
        if (file == "Leadership.json")
            expected << "[INFO] Loaded 1 from Leadership.json";
        else if (file == "Nursing_Profession.json")
            expected << "[INFO] Loaded 1 from Nursing Profession.json";
        else if (file == "Code of Conduct.json")
            expected << "[ERROR] Unable to read " + a.path(1, file) +
                            ": The JSON document has an improper structure: missing or "
                            "superfluous commas, braces, missing keys, etc.";
        else
            expected << "[WARN] Asset not found for: " + file << looked_in;
    }
    // The lines and reports must come in catalogue order whatever the thread count, not in the
    // order in which files are finished.
    for (unsigned threads : {1u, 0u}) {
        QStringList lines;
        BankLoader loader = a.loader(lines);
        loader.set_thread_count(threads);
        std::vector<QString> reported;
        loader.set_report_observer(
            [&](const SubjectLoadReport& r) { reported.push_back(r.display_name); });
        const QuestionBank bank = loader.load_full_question_bank();
        EXPECT_EQ(lines, expected) << "threads " << threads;
        ASSERT_EQ(bank.size(), 96u);
        ASSERT_EQ(reported.size(), 96u);
        for (size_t i = 0; i < 96; ++i) {
            EXPECT_EQ(bank[i].first, display_name(subject_catalogue()[i]));
            EXPECT_EQ(reported[i], bank[i].first);
        }
        // The file was found under a name with a blank, yet its question is filed under the
        // catalogue's display name.
        EXPECT_EQ(find_subject(bank, "Nursing Profession")->size(), 1u);
    }
}

}  // namespace
}  // namespace quelvo
