#pragma once

// Reads one bank file and parses it as strict UTF-8 JSON. One reader per thread: the parsed
// document lives in the reader until its next read.

#include <QString>

#include <simdjson.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace quelvo {

// The largest bank file read: far above any real bank (a file of 1,000 questions takes about
// 0.5 MB), and small enough that loading one takes a bounded share of a laptop's memory.
inline constexpr qint64 MAX_BANK_FILE_BYTES = qint64(64) * 1024 * 1024;

class BankFileReader {
  public:
    // Reads and parses the file; on failure returns the description for the "[ERROR]" line.
    // Only a regular file of at most MAX_BANK_FILE_BYTES is read: a named pipe, a device, a
    // socket or a folder is refused before it is read from, so that none can block or flood
    // the loading.
    std::optional<QString> read(const QString& path, simdjson::dom::element& document);

    // Parses bytes already in memory (the file's whole content).
    std::optional<QString> parse(std::string_view bytes, simdjson::dom::element& document);

    // Bytes of the file last read or parsed.
    size_t last_size() const { return size_; }

    // Gives back the memory kept for the next file when the last one was large (the parsed
    // document is gone with it). Small buffers are kept for reuse.
    void release_large_buffers();

  private:
    std::optional<QString> read_into_buffer(const QString& path);
    std::optional<QString> parse_buffer(simdjson::dom::element& document);
    char* buffer_for(size_t bytes);

    simdjson::dom::parser parser_;
    simdjson::dom::document document_;
    simdjson::dom::parser fallback_parser_;
    std::unique_ptr<char[]> buffer_;  // the file's bytes, then SIMDJSON_PADDING bytes
    size_t capacity_ = 0;
    size_t size_ = 0;
    simdjson::padded_string fallback_buffer_;
};

// The "[ERROR]" reason for a bank file of `bytes` bytes, over the limit.
QString bank_file_too_large(qint64 bytes);

}  // namespace quelvo
