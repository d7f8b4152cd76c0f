/*
 * Parses JSON bytes through a SAX handler that keeps repeated members side by side, then folds
 * those repeats in a second pass, because the library's own builder would have overwritten them
 * before anything could be merged. If the first parse stops at a number overflow, the text is
 * rewritten with nulls and parsed once more from a fresh builder. Folding goes from the outside
 * in: top level, then students, then exams, since joining two outer objects can bring equal names
 * together inside them. The builder's flags let a document without repeats skip the folds.
 */
#include "records/stats_parse.h"

#include "bank/json_depth.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quelvo {

using nlohmann::ordered_json;
using object_t = ordered_json::object_t;

namespace {

// Where an object stands in the document: the top level, "students", one student's node, or
// anywhere else (where a repeated member keeps the later value, as the parser's own rule).
enum class Place { Root, Students, Node, Other };

// Builds the document like the parser's own builder, except that in the top level, in
// "students" and in a student's node a repeated member is kept as a second member of that
// name, to be merged afterwards instead of overwritten.
class DocumentBuilder {
  public:
    using number_integer_t = ordered_json::number_integer_t;
    using number_unsigned_t = ordered_json::number_unsigned_t;
    using number_float_t = ordered_json::number_float_t;
    using string_t = ordered_json::string_t;
    using binary_t = ordered_json::binary_t;

    explicit DocumentBuilder(ordered_json& root) : root_(&root) {}

    // Every scalar goes through value(), which returns true, so these handlers do not stop the
    // parse; only parse_error() does.
    bool null() { return value(nullptr); }
    bool boolean(bool v) { return value(v); }
    bool number_integer(number_integer_t v) { return value(v); }
    bool number_unsigned(number_unsigned_t v) { return value(v); }
    bool number_float(number_float_t v, const string_t&) { return value(v); }
    bool string(string_t& v) { return value(std::move(v)); }
    // JSON text has no binary values, but sax_parse requires the handler to have this member.
    bool binary(binary_t& v) { return value(ordered_json::binary(std::move(v))); }

    bool start_object(std::size_t) {
        // The place follows from the enclosing frame alone. An object inside an array gets Other,
        // because start_array() pushes Other, so repeats below an array are not kept.
        const Place place =
            frames_.empty() ? Place::Root
            : frames_.back().place == Place::Root && frames_.back().key == "students"
                ? Place::Students
            : frames_.back().place == Place::Students ? Place::Node
                                                      : Place::Other;
        // value() stores the empty object in its parent and leaves last_ pointing at it; the new
        // frame fills that stored object in place.
        ordered_json* object = value(ordered_json::object()) ? last_ : nullptr;
        frames_.push_back({object, place, {}, {}});
        return true;
    }
    bool key(string_t& k) {
        Frame& frame = frames_.back();
        // Copied, not moved: k is used again below, and start_object() later compares frame.key
        // with "students".
        frame.key = k;
        if (frame.place == Place::Other) {
            // operator[] returns the existing element for a name already there, so the value that
            // follows overwrites the earlier one.
            element_ = &(*frame.value)[k];
            return true;
        }
        if (!frame.keys.insert(k).second)
            repeated_[static_cast<int>(frame.place)] = true;
        // Appending to the underlying vector bypasses the lookup by name that operator[] does,
        // which is what lets two members share a name. The null is a placeholder until value()
        // writes through element_.
        auto& members = frame.value->get_ref<object_t&>();
        members.emplace_back(k, nullptr);
        element_ = &members.back().second;
        return true;
    }
    bool end_object() {
        // element_ may still point into the closed object. That does no harm, because key() sets
        // it again before the next member value and array items do not use it.
        frames_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        ordered_json* array = value(ordered_json::array()) ? last_ : nullptr;
        frames_.push_back({array, Place::Other, {}, {}});
        return true;
    }
    bool end_array() {
        frames_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // Kept so that parse_stats_document() can tell a number overflow, which it can mend, from
        // a syntax error, which it cannot.
        error_id_ = error.id;
        return false;
    }

    int error_id() const { return error_id_; }
    bool repeated(Place place) const { return repeated_[static_cast<int>(place)]; }

  private:
    struct Frame {
        // Points into the parent's storage. It stays valid because a parent gains no member or
        // item while a child is open, so its vector cannot reallocate under an open frame.
        ordered_json* value;
        Place place;
        std::string key;                       // the member being read
        std::unordered_set<std::string> keys;  // Root, Students, Node: the members so far
    };

    template <typename Value>
    bool value(Value&& v) {
        if (frames_.empty()) {
            *root_ = ordered_json(std::forward<Value>(v));
            last_ = root_;
        } else if (frames_.back().value->is_array()) {
            auto& items = frames_.back().value->get_ref<ordered_json::array_t&>();
            // This may move earlier items, but those are already closed and no frame points at
            // them.
            items.emplace_back(std::forward<Value>(v));
            last_ = &items.back();
        } else {
            *element_ = ordered_json(std::forward<Value>(v));
            last_ = element_;
        }
        return true;
    }

    ordered_json* root_;
    std::vector<Frame> frames_;
    ordered_json* element_ = nullptr;
    ordered_json* last_ = nullptr;
    int error_id_ = 0;
    // Indexed by Place, so its size must match the enumerators. The slot for Other stays false, as
    // key() returns before marking it.
    bool repeated_[4] = {false, false, false, false};
};

// Folds the members of one name into the first of them, in the first one's place.
template <typename Merge>
bool fold_repeated(ordered_json& object, Merge merge) {
    // The argument must be an object, or get_ref throws. Members A, B, A become A, B, with A
    // holding merge(first A, second A); a third A would be merged into that result. The storage is
    // replaced, so iterators and pointers to members taken earlier are invalid afterwards.
    auto& members = object.get_ref<object_t&>();
    object_t folded;
    folded.reserve(members.size());
    std::unordered_map<std::string, std::size_t> index;
    bool any = false;
    for (auto& [name, value] : members) {
        const auto [it, fresh] = index.emplace(name, folded.size());
        if (fresh) {
            folded.emplace_back(name, std::move(value));
        } else {
            // Reached through begin() because operator[] on this map type looks up a key, not a
            // position.
            ordered_json& kept = (folded.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
            kept = merge(std::move(kept), std::move(value));
            any = true;
        }
    }
    members.swap(folded);
    return any;
}

// Stamps are compared as text, which gives time order only if they share a format that sorts that
// way. An entry without stamps yields an empty string, which sorts before any other.
std::string latest_timestamp(const ordered_json& entry) {
    std::string latest;
    const auto history = entry.find("history");
    if (history == entry.end() || !history->is_array())
        return latest;
    for (const ordered_json& record : *history) {
        if (!record.is_object())
            continue;
        const auto stamp = record.find("timestamp");
        if (stamp != record.end() && stamp->is_string())
            latest = std::max(latest, stamp->get<std::string>());
    }
    return latest;
}

std::string timestamp_of(const ordered_json& record) {
    if (!record.is_object())
        return {};
    const auto stamp = record.find("timestamp");
    return stamp != record.end() && stamp->is_string() ? stamp->get<std::string>() : std::string();
}

// Two entries of one student at one exam: both histories in time order, the counts added, the
// better best score, and the rest from the entry with the later attempt.
ordered_json merge_entries(ordered_json first, ordered_json later) {
    // When only one side is an object, that side is kept whichever came first; when neither is,
    // the later value stands.
    if (!later.is_object())
        return first.is_object() ? std::move(first) : std::move(later);
    if (!first.is_object())
        return later;
    // Must run before the histories are moved out below, since attempt_count() may fall back on
    // the history's size. The sum is taken in 64 bits because two capped counts would overflow an
    // int. Attempts of 3 and 2 give 5.
    const int count = static_cast<int>(std::min<std::int64_t>(
        INT_MAX - 1, std::int64_t(attempt_count(first)) + attempt_count(later)));
    // On a tie, including two entries without stamps, the later entry counts as newer.
    const bool later_is_newer = latest_timestamp(later) >= latest_timestamp(first);
    ordered_json history = ordered_json::array();
    for (ordered_json* entry : {&first, &later}) {
        auto it = entry->find("history");
        if (it != entry->end() && it->is_array())
            for (ordered_json& record : *it)
                history.push_back(std::move(record));
    }
    // Stability keeps records with equal stamps in document order, the first entry's before the
    // later one's. Records without a stamp go to the front.
    std::stable_sort(history.begin(), history.end(),
                     [](const ordered_json& a, const ordered_json& b) {
                         return timestamp_of(a) < timestamp_of(b);
                     });
    // Stays empty when neither entry has a numeric best score; merged then keeps whatever
    // "best_score" the copying below leaves it.
    std::optional<double> best;
    for (const ordered_json* entry : {&first, &later}) {
        const auto it = entry->find("best_score");
        if (it != entry->end() && it->is_number())
            best = std::max(best.value_or(it->get<double>()), it->get<double>());
    }
    ordered_json merged = later_is_newer ? std::move(later) : std::move(first);
    // Refers to the entry that was not moved from. Its history records are already gone, so a
    // "history" copied from it by the loop is a husk that the assignment at the end replaces.
    const ordered_json& older = later_is_newer ? first : later;
    for (auto it = older.begin(); it != older.end(); ++it) {
        if (!merged.contains(it.key()))
            merged[it.key()] = it.value();
    }
    merged["attempts"] = count;
    if (best)
        merged["best_score"] = *best;
    merged["history"] = std::move(history);
    return merged;
}

ordered_json merge_nodes(ordered_json first, ordered_json later) {
    if (!later.is_object())
        return first.is_object() ? std::move(first) : std::move(later);
    if (!first.is_object())
        return later;
    // Joins both nodes' exams in one list and lets the fold pair them up, so an exam repeated
    // within a single node is merged in the same pass.
    auto& members = first.get_ref<object_t&>();
    for (auto& [exam, entry] : later.get_ref<object_t&>())
        members.emplace_back(exam, std::move(entry));
    fold_repeated(first, merge_entries);
    return first;
}

// Whether a number's text stands for a value beyond a double's range (1e400, -1e400, a
// 400-digit integer); a value too small (1e-400) reads as 0 and is fine.
bool overflows(std::string_view token) {
    double value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc::result_out_of_range)
        return false;
    // Out of range: too large or too small. The decimal exponent of the first significant
    // digit says which.
    std::size_t i = token.front() == '-' ? 1 : 0;
    // Only the sign of the result matters. "1e400" counts one digit before the point and adds 400,
    // giving 401: too large. "0.001e-400" has two zeros after the point, giving -3, then -403: too
    // small, so the text is left alone.
    long long exponent = 0;
    bool significant = false;
    bool before_point = true;
    long long leading_zeros_after_point = 0;
    for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
        if (token[i] == '.') {
            before_point = false;
        } else if (token[i] != '0' || significant) {
            if (!significant && !before_point)
                exponent = -leading_zeros_after_point - 1;
            significant = true;
            if (before_point)
                ++exponent;
        } else if (!before_point) {
            ++leading_zeros_after_point;
        }
    }
    if (i < token.size()) {
        long long e = 0;
        // from_chars accepts a leading minus but not a plus, so a plus is stepped over.
        std::from_chars(token.data() + i + 1 + (token[i + 1] == '+' ? 1 : 0),
                        token.data() + token.size(), e);
        exponent += e;
    }
    return exponent > 0;
}

// Replaces every number beyond a double's range with null; returns how many there were.
int null_overflowing_numbers(std::string& text) {
    std::string out;
    out.reserve(text.size());
    int replaced = 0;
    // Tracks strings so that digits inside a name or text value stay untouched; escaped keeps a \"
    // from ending the string early.
    bool in_string = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (in_string) {
            out += c;
            ++i;
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t end = i + 1;
            // Takes any run of number characters without checking its grammar. A malformed run is
            // copied as it is unless it overflows, and the second parse judges it.
            while (end < text.size() &&
                   std::string_view("0123456789+-.eE").find(text[end]) != std::string_view::npos)
                ++end;
            const std::string_view token(text.data() + i, end - i);
            if (overflows(token)) {
                out += "null";
                ++replaced;
            } else {
                out += token;
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    text.swap(out);
    return replaced;
}

// The id nlohmann::json gives the out_of_range error for a number it cannot represent.
constexpr int NUMBER_OVERFLOW = 406;

}  // namespace

int attempt_count(const ordered_json& entry) {
    // One below INT_MAX, so adding one attempt to a capped count still fits an int.
    constexpr int CAP = INT_MAX - 1;
    const auto it = entry.find("attempts");
    if (it != entry.end() && it->is_number()) {
        if (it->is_number_unsigned())
            return static_cast<int>(std::min<std::uint64_t>(it->get<std::uint64_t>(), CAP));
        if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
            return static_cast<int>(std::min<std::int64_t>(it->get<std::int64_t>(), CAP));
        // The cap is tested before the cast because converting a double outside int's range is
        // undefined. 2.7 counts as 2, and 1e300 gives the cap.
        if (it->is_number_float() && it->get<double>() >= 0)
            return it->get<double>() >= CAP ? CAP : static_cast<int>(it->get<double>());
    }
    // Not a count ("3", null, -1): the history says how many attempts there were.
    const auto history = entry.find("history");
    if (history != entry.end() && history->is_array())
        return static_cast<int>(std::min<std::size_t>(history->size(), CAP));
    return 0;
}

ParsedStats parse_stats_document(const QByteArray& bytes, std::size_t max_depth) {
    ParsedStats result;
    // The library would skip a byte-order mark silently, so it is refused here. Depth is measured
    // on the raw bytes, before any of the document is built.
    if (bytes.startsWith("\xEF\xBB\xBF") ||
        json_nesting_depth(std::string_view(bytes.constData(), bytes.size())) > max_depth)
        return result;
    ordered_json document;
    DocumentBuilder builder(document);
    bool parsed = ordered_json::sax_parse(bytes.cbegin(), bytes.cend(), &builder);
    if (!parsed && builder.error_id() == NUMBER_OVERFLOW) {
        std::string text = bytes.toStdString();
        // The count stays set even if the second parse fails, so it means something only when the
        // result has a document.
        result.numbers_read_as_null = null_overflowing_numbers(text);
        document = ordered_json();
        // Clears the frames left open by the failed parse; otherwise the new top-level value would
        // be stored through pointers into the discarded document.
        builder = DocumentBuilder(document);
        parsed = ordered_json::sax_parse(text.cbegin(), text.cend(), &builder);
    }
    if (!parsed || !document.is_object())
        return result;

    if (builder.repeated(Place::Root)) {
        fold_repeated(document, [](ordered_json first, ordered_json later) {
            if (first.is_object() && later.is_object()) {
                // Two "students" objects: one object holding both, folded below.
                auto& members = first.get_ref<object_t&>();
                for (auto& [name, node] : later.get_ref<object_t&>())
                    members.emplace_back(name, std::move(node));
                return first;
            }
            return later;
        });
    }
    // Looked up only after the top-level fold, which replaces the storage this iterator points
    // into.
    const auto students = document.find("students");
    if (students != document.end() && students->is_object()) {
        // A repeated top level counts too: two "students" objects that each name A once set only
        // the Root flag, yet joining them puts two A members side by side.
        if (builder.repeated(Place::Students) || builder.repeated(Place::Root)) {
            // Counted before the fold, while the repeats still exist. Testing for exactly 2 lists
            // a name once even if it occurs three times.
            std::unordered_map<std::string, int> seen;
            for (const auto& [name, node] : students->get_ref<const object_t&>())
                if (++seen[name] == 2)
                    result.merged_students << QString::fromStdString(name);
            fold_repeated(*students, merge_nodes);
        }
        if (builder.repeated(Place::Node) || builder.repeated(Place::Students) ||
            builder.repeated(Place::Root)) {
            for (auto& [name, node] : students->get_ref<object_t&>()) {
                // The fold comes first in the condition, so it runs even for a student already
                // listed; the name check only prevents a second listing.
                if (node.is_object() && fold_repeated(node, merge_entries) &&
                    !result.merged_students.contains(QString::fromStdString(name)))
                    result.merged_students << QString::fromStdString(name);
            }
        }
    }
    result.document = std::move(document);
    return result;
}

}  // namespace quelvo
