/*
 * Checks a writer that reuses text against a full serialization of the same document. A single
 * test changes one document step by step, tells the writer which kept text no longer holds, and
 * compares the results. The forget calls must follow the change and come before the next write.
 */
#include "records/stats_store.h"
#include "records/stats_writer.h"

#include <gtest/gtest.h>

namespace quelvo {
namespace {

using nlohmann::ordered_json;

ordered_json record(int i) {
    return {{"timestamp", "2025-03-07T14:05:09"}, {"score", 50.0 + i}, {"mode", "practice"}};
}

// The writer keeps text between writes; every write must still give the document's own text.
TEST(StatsWriter, KeptTextAlwaysEqualsAFreshDump) {
    ordered_json doc = ordered_json::parse(R"({"v": [1, {"a": {}}], "students": {
        "Ada": {"Ethics": {"attempts": 1, "history": [], "x": {"y": [1.5, "é"]}},
                "Law": "damaged"},
        "Bola": [],
        "Chi": {"Art": {"history": "not a list"}}}, "z": null})");
    StatsWriter writer;
    std::string out;
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        writer.write(doc, out);
        EXPECT_EQ(out, StatsStore::serialize(doc));
    };
    check("first write");
    // This reference points into the document's vector storage, which may move when a member is
    // added, so it is not used once the new student exists.
    auto& history = doc["students"]["Ada"]["Ethics"]["history"];
    history.push_back(record(1));
    writer.forget_student("Ada");
    check("first record");
    for (int i = 2; i < 6; ++i)
        history.push_back(record(i));
    writer.forget_student("Ada");
    check("appended");
    // Five records become one. Appending needed only forget_student, but replaced records call for
    // forget_history.
    history = ordered_json::array({record(9)});
    writer.forget_history("Ada", "Ethics");
    check("history replaced");
    doc["students"]["Chi"]["Art"]["history"] = ordered_json::array({record(3), record(4)});
    writer.forget_history("Chi", "Art");
    check("history made");
    // No forget call here: a new student has no kept text.
    doc["students"]["Dede"] = ordered_json::object();
    check("new empty student");
    doc["students"]["Dede"]["Maths"]["history"] = ordered_json::array({record(7)});
    writer.forget_student("Dede");
    check("new student filled");
    doc = ordered_json::parse(R"({"students": {"Ada": {"Ethics": {"history": [{"s": 1}]}}}})");
    writer.forget_all();
    check("document replaced");
    doc = ordered_json::object({{"students", ordered_json::object()}});
    writer.forget_all();
    check("empty");
}

}  // namespace
}  // namespace quelvo
