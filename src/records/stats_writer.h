#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace quelvo {

// Writes a statistics document in the file's layout (the same bytes as
// dump(2, ' ', true) with invalid UTF-8 replaced), keeping the text of what did not change
// since the last write: a student node that was not touched is copied as it was, and a history
// that only grew gets its new records appended to the text it had.
//
// The owner tells the writer what changed: forget_student() whenever a student node changes,
// forget_history() when a history is replaced rather than appended to, forget_all() when the
// whole document is replaced.
class StatsWriter {
  public:
    // Replaces `out` with the document's text; `out` keeps its buffer from one write to the next.
    void write(const nlohmann::ordered_json& document, std::string& out);

    void forget_all() { students_.clear(); }
    void forget_student(const std::string& student);
    void forget_history(const std::string& student, const std::string& exam_key);

  private:
    struct HistoryText {
        std::size_t count = 0;        // records in `body`
        std::string body;             // the records, indented, joined by ",\n"
        nlohmann::ordered_json last;  // the last record in `body`, to check the prefix
    };
    struct StudentText {
        std::string node;  // empty: to be written again
        std::map<std::string, HistoryText> histories;
    };

    void write_students(std::string& out, const nlohmann::ordered_json& students);
    void write_node(std::string& out, const nlohmann::ordered_json& node, StudentText& cache);
    void write_entry(std::string& out, const nlohmann::ordered_json& entry, HistoryText& cache);
    static void write_history(std::string& out, const nlohmann::ordered_json& history,
                              HistoryText& cache);

    std::map<std::string, StudentText> students_;
};

}  // namespace quelvo
