// Names and sizes the statistics file must take without harm.
#include "stats_test_support.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using testing::practice;
using testing::StatsFolder;

// Each name serves both as a student and as that student's exam, so both levels of member names
// are covered. The ten names must stay distinct, because the reopened file is expected to hold one
// student per name.
TEST(StatsStoreInput, AnyUnicodeNameIsAMemberNameThatReadsBackEqual) {
    const QStringList names = {
        QString::fromUtf8("Ọládẹ̀jọ Ìyábọ̀ Ṣàngó"),  // Yoruba with dot-below and combining tones
        QString::fromUtf8("Chidi 😀👩🏽‍💻"),  // astral characters and a joined emoji
        QString::fromUtf8("مريم العلي"),                 // right-to-left
        QString::fromUtf8("\u202Eevil\u202C name"),      // bidirectional overrides
        QStringLiteral("tab\there\nnew line\r\x01\x1f\x7f"),
        QString(QChar(0)) + QStringLiteral("nul inside") + QChar(0),
        QStringLiteral("../../etc/passwd"),
        QStringLiteral("C:\\Windows\\quelvo_stats.json"),
        QStringLiteral("\"quoted\" \\ back"),
        QString(5000, QChar(0x1ECD)),
    };
    StatsFolder folder;
    {
        // The block closes this store before the file is opened again below, so what is compared
        // there comes from disk and not from memory.
        auto store = folder.open_store();
        for (const QString& name : names)
            store->record_exam_result(name, practice(name, 75));
        // A second result under the first name must find the existing member: its count becomes 2,
        // and no eleventh student appears.
        store->record_exam_result(names[0], practice(names[0], 80));
        EXPECT_EQ(folder.read().toStdString(), StatsStore::serialize(store->document()));
    }
    // Escaped: the file is pure ASCII.
    const QByteArray bytes = folder.read();
    // Where char is signed, a byte such as 0xE1 is negative and would pass the comparison without
    // the cast.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
    auto reopened = folder.open_store();
    const auto& students = reopened->document().at("students");
    // An ASSERT, because the loop below advances the iterator once per name and would run past the
    // end of a shorter list. The loop also needs the students in the order they were first
    // recorded.
    ASSERT_EQ(students.size(), static_cast<std::size_t>(names.size()));
    auto it = students.begin();
    for (const QString& name : names) {
        EXPECT_EQ(QString::fromStdString(it.key()), name);
        EXPECT_EQ(reopened->attempt_info(name, name).attempts, name == names[0] ? 2 : 1);
        ++it;
    }
    // No name became a file.
    EXPECT_EQ(folder.entries(), QStringList{"quelvo_stats.json"});
}

TEST(StatsStoreInput, ALoneSurrogateIsWrittenWithoutThrowing) {
    StatsFolder folder;
    auto store = folder.open_store();
    // 0xD83D is the first half of a surrogate pair with no second half after it, so the string has
    // no valid UTF-8 form.
    const QString broken = QStringLiteral("half ") + QChar(0xD83D);
    EXPECT_NO_THROW(store->record_exam_result(broken, practice("Ethics", 50)));
    EXPECT_NO_THROW(store->record_exam_result("Ada", practice(broken, 50)));
    EXPECT_EQ(folder.parsed()["students"].size(), 2u);
    // Invalid UTF-8 straight in the document cannot make the writer throw either.
    nlohmann::ordered_json doc = {{"students", {{"\xFF\xFE", 1}}}};
    EXPECT_NO_THROW(StatsStore::serialize(doc));
}

TEST(StatsStoreInput, AFiftyMegabyteFileWithLongHistoriesIsRecordedInto) {
    using nlohmann::ordered_json;
    StatsFolder folder;
    {
        ordered_json students = ordered_json::object();
        // The 220,000 records must average more than 227 bytes to pass the size check below. A
        // record's compact text is about 117 bytes, so the layout's white space has to supply the
        // rest.
        for (const auto& [name, count] : {std::pair{"Ada", 100000}, std::pair{"Bola", 120000}}) {
            ordered_json history = ordered_json::array();
            for (int i = 0; i < count; ++i) {
                history.push_back({{"timestamp", "2025-03-07T14:05:09"},
                                   {"score", 50.0},
                                   {"total", 100},
                                   {"attempted", 80},
                                   {"correct", 50},
                                   {"wrong", 30},
                                   {"mode", "practice"}});
            }
            students[name]["Ethics"] = {{"attempts", count},
                                        {"best_score", 50.0},
                                        {"last_score", 50.0},
                                        {"history", std::move(history)},
                                        {"mode", "practice"}};
        }
        folder.write(QByteArray::fromStdString(StatsStore::serialize({{"students", students}})));
    }
    ASSERT_GT(QFileInfo(folder.path()).size(), 50'000'000);
    {
        auto store = folder.open_store();
        EXPECT_EQ(store->attempt_info("Ada", "Ethics").attempts, 100000);
        // Only Ada's history grows; Bola's 120,000 records must come through the rewrite unchanged
        // in number.
        EXPECT_EQ(store->record_exam_result("Ada", practice("Ethics", 90)), 100001);
    }
    auto reopened = folder.open_store();
    const auto& ada = reopened->document().at("students").at("Ada").at("Ethics");
    EXPECT_EQ(ada.at("history").size(), 100001u);
    EXPECT_EQ(ada.at("best_score"), 90.0);
    EXPECT_EQ(reopened->document().at("students").at("Bola").at("Ethics").at("history").size(),
              120000u);
}

}  // namespace
}  // namespace quelvo
