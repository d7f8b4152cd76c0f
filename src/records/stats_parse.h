#pragma once

// Reading the statistics file's text into a document, mending what a hand edit or another
// program can leave in a file that is otherwise sound:
// - a student named twice (or an exam named twice under one student): the entries are merged,
//   where a plain parse would keep only the later one and drop the other's attempts;
// - a number too large for a double (1e400): read as null, where a plain parse would refuse
//   the whole file.

#include <QByteArray>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace quelvo {

struct ParsedStats {
    std::optional<nlohmann::ordered_json> document;  // none: not a statistics document
    QStringList merged_students;                     // students whose entries were merged
    int numbers_read_as_null = 0;                    // numbers beyond a double's range
};

// The document in the bytes when they are JSON text whose top level is an object, nested at
// most `max_depth` levels. A leading byte-order mark is not JSON text.
ParsedStats parse_stats_document(const QByteArray& bytes, std::size_t max_depth);

// The attempt count of one exam entry: its "attempts" when that is a non-negative number,
// else the number of records in its history.
int attempt_count(const nlohmann::ordered_json& entry);

}  // namespace quelvo
