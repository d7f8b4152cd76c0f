/*
 * Turns a statistics document into indented JSON text, reusing text from the previous write where
 * it still holds. A write descends from the top level through students, a student node and an exam
 * entry to its history; one shared routine lays out these objects and a library dump lays out the
 * other values. Two caches in students_ are consulted on the way: a student's whole node text is
 * copied if present, and otherwise a history's text is extended or rebuilt. The node text is
 * copied without comparing it with the document, so the forget calls must come before the write
 * that should show a change.
 */
#include "records/stats_writer.h"

namespace quelvo {

using nlohmann::ordered_json;

namespace {

// Nesting levels of the document: top level, "students", student node, exam entry, history,
// attempt record.
constexpr int STUDENTS_LEVEL = 1;
constexpr int NODE_LEVEL = 2;
constexpr int ENTRY_LEVEL = 3;
constexpr int HISTORY_LEVEL = 4;
constexpr int RECORD_LEVEL = 5;

void indent(std::string& out, int level) {
    out.append(static_cast<std::size_t>(2 * level), ' ');
}

// The value as dump(2, ' ', true) writes it when it stands at `level`: its own lines shifted
// right. Escaped JSON text holds no raw line break except the layout's own.
void append_value(std::string& out, const ordered_json& value, int level) {
    const std::string text = value.dump(2, ' ', true, ordered_json::error_handler_t::replace);
    std::size_t start = 0;
    // Each piece is copied with its line break and then followed by the shift, so the first line
    // gets none: it continues the line the caller has begun. At level 2, a line that dump() starts
    // with 2 spaces ends up with 6.
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        out.append(text, start, nl + 1 - start);
        indent(out, level);
        start = nl + 1;
    }
    out.append(text, start, std::string::npos);
}

void append_key(std::string& out, const std::string& key) {
    // Dumping the key as a JSON string gives it the same quotes and escapes as a key inside a
    // whole dumped document.
    out += ordered_json(key).dump(-1, ' ', true, ordered_json::error_handler_t::replace);
    out += ": ";
}

template <typename WriteMember>
void write_object(std::string& out, const ordered_json& object, int level, WriteMember member) {
    // dump() writes an empty object as {} on one line; the layout below would put line breaks
    // between the braces.
    if (object.empty()) {
        out += "{}";
        return;
    }
    out += "{\n";
    bool first = true;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!first)
            out += ",\n";
        first = false;
        indent(out, level + 1);
        append_key(out, it.key());
        member(it.key(), it.value());
    }
    out += '\n';
    indent(out, level);
    out += '}';
}

}  // namespace

void StatsWriter::write(const ordered_json& document, std::string& out) {
    out.clear();
    if (!document.is_object()) {
        append_value(out, document, 0);
        return;
    }
    write_object(out, document, 0, [&](const std::string& key, const ordered_json& value) {
        if (key == "students" && value.is_object())
            write_students(out, value);
        else
            append_value(out, value, STUDENTS_LEVEL);
    });
}

void StatsWriter::forget_student(const std::string& student) {
    // The history texts stay, so the next write can still extend them instead of dumping every
    // record again.
    if (auto it = students_.find(student); it != students_.end())
        it->second.node.clear();
}

void StatsWriter::forget_history(const std::string& student, const std::string& exam_key) {
    if (auto it = students_.find(student); it != students_.end()) {
        // The node text contains the history's text, so dropping the history alone would leave the
        // old records in the output.
        it->second.node.clear();
        it->second.histories.erase(exam_key);
    }
}

void StatsWriter::write_students(std::string& out, const ordered_json& students) {
    write_object(out, students, STUDENTS_LEVEL,
                 [&](const std::string& student, const ordered_json& node) {
                     write_node(out, node, students_[student]);
                 });
}

void StatsWriter::write_node(std::string& out, const ordered_json& node, StudentText& cache) {
    // Written text is at least "{}" or a scalar, so an empty string can only mean that there is no
    // cached text.
    if (!cache.node.empty()) {
        out += cache.node;
        return;
    }
    std::string& text = cache.node;
    if (node.is_object()) {
        write_object(text, node, NODE_LEVEL,
                     [&](const std::string& exam_key, const ordered_json& entry) {
                         if (entry.is_object())
                             write_entry(text, entry, cache.histories[exam_key]);
                         else
                             append_value(text, entry, ENTRY_LEVEL);
                     });
    } else {
        append_value(text, node, NODE_LEVEL);
    }
    out += text;
}

void StatsWriter::write_entry(std::string& out, const ordered_json& entry, HistoryText& cache) {
    write_object(out, entry, ENTRY_LEVEL, [&](const std::string& key, const ordered_json& value) {
        if (key == "history" && value.is_array())
            write_history(out, value, cache);
        else
            append_value(out, value, HISTORY_LEVEL);
    });
}

void StatsWriter::write_history(std::string& out, const ordered_json& history, HistoryText& cache) {
    if (history.empty()) {
        // With count back at 0, the next non-empty history is built whole. Leaving here also keeps
        // back() below from being called on an empty array.
        cache = {};
        out += "[]";
        return;
    }
    // Only the last cached record is compared, so an edit to an earlier one is not noticed here.
    // With count 3 and 5 records now, history[2] must equal `last`, and records 3 and 4 are
    // appended; a history shorter than count is rebuilt.
    const bool grown =
        cache.count > 0 && cache.count <= history.size() && history[cache.count - 1] == cache.last;
    if (!grown) {
        // Written whole in one go: "[\n" + records + "\n" + indent + "]".
        std::string text;
        append_value(text, history, HISTORY_LEVEL);
        // Line break, 8 spaces and bracket make 10 characters. Without them and the leading "[\n",
        // the body starts with the first record's 10-space indent and ends right after the last
        // record, where the other branch can add ",\n".
        const std::size_t tail = 1 + 2 * HISTORY_LEVEL + 1;
        cache.body = text.substr(2, text.size() - 2 - tail);
    } else {
        for (std::size_t i = cache.count; i < history.size(); ++i) {
            cache.body += ",\n";
            indent(cache.body, RECORD_LEVEL);
            append_value(cache.body, history[i], RECORD_LEVEL);
        }
    }
    // Updated only after the body, because the loop above starts from the old count.
    cache.count = history.size();
    cache.last = history.back();
    out += "[\n";
    out += cache.body;
    out += '\n';
    indent(out, HISTORY_LEVEL);
    out += ']';
}

}  // namespace quelvo
