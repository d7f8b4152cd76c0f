#pragma once

// Reads one bank file and parses it as strict UTF-8 JSON. One reader per thread: the parsed
// document lives in the reader until its next read.

#include <QString>

#include <simdjson.h>

#include <optional>
#include <string_view>

namespace quelvo {

class BankFileReader {
  public:
    // Reads and parses the file; on failure returns the description for the "[ERROR]" line.
    std::optional<QString> read(const QString& path, simdjson::dom::element& document);

    // Parses bytes already in memory (the file's whole content).
    std::optional<QString> parse(std::string_view bytes, simdjson::dom::element& document);

  private:
    simdjson::dom::parser parser_;
    simdjson::dom::parser fallback_parser_;
    simdjson::padded_string buffer_;
    simdjson::padded_string fallback_buffer_;
};

}  // namespace quelvo
