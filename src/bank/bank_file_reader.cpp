#include "bank/bank_file_reader.h"

#include "bank/json_depth.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelvo {
namespace {

constexpr size_t MAX_DEPTH = simdjson::DEFAULT_MAX_DEPTH;

QString describe(simdjson::error_code code) {
    return QString::fromUtf8(simdjson::error_message(code));
}

bool starts_with_bom(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
           static_cast<unsigned char>(bytes[1]) == 0xBB &&
           static_cast<unsigned char>(bytes[2]) == 0xBF;
}

#ifdef Q_OS_UNIX
// Why a file of this mode and size is not read, or nothing.
std::optional<QString> refusal(const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        const char* kind = S_ISFIFO(info.st_mode)   ? "a named pipe (FIFO)"
                           : S_ISCHR(info.st_mode)  ? "a character device"
                           : S_ISBLK(info.st_mode)  ? "a block device"
                           : S_ISSOCK(info.st_mode) ? "a socket"
                           : S_ISDIR(info.st_mode)  ? "a folder"
                                                    : "not a plain file";
        return QStringLiteral("not a regular file (%1)").arg(QLatin1String(kind));
    }
    if (info.st_size > MAX_BANK_FILE_BYTES)
        return bank_file_too_large(info.st_size);
    return std::nullopt;
}

struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};
#endif

// Files up to this size keep their buffers for the next file read on the same thread.
constexpr size_t KEPT_BUFFER_BYTES = size_t(8) * 1024 * 1024;

// The size to make a buffer that is kept for the next file: with a quarter more room, so that
// the next, slightly larger file of a bank fits too and its buffers are not made again.
size_t with_room(size_t bytes) {
    return bytes <= KEPT_BUFFER_BYTES ? bytes + bytes / 4 : bytes;
}

}  // namespace

QString bank_file_too_large(qint64 bytes) {
    const auto mb = [](qint64 b) { return QString::number(double(b) / (1024.0 * 1024.0), 'f', 1); };
    return QStringLiteral(
               "the file is %1 MB (%2 bytes), larger than the limit of %3 MB (%4 "
               "bytes) for a bank file")
        .arg(mb(bytes))
        .arg(bytes)
        .arg(MAX_BANK_FILE_BYTES / (1024 * 1024))
        .arg(MAX_BANK_FILE_BYTES);
}

char* BankFileReader::buffer_for(size_t bytes) {
    if (bytes > capacity_ || !buffer_) {
        const size_t room = std::max(
            bytes, std::min(with_room(bytes), static_cast<size_t>(MAX_BANK_FILE_BYTES) + 1));
        auto bigger = std::make_unique_for_overwrite<char[]>(room + simdjson::SIMDJSON_PADDING);
        if (size_ > 0 && buffer_)
            std::memcpy(bigger.get(), buffer_.get(), std::min(size_, bytes));
        buffer_ = std::move(bigger);
        capacity_ = room;
    }
    return buffer_.get();
}

std::optional<QString> BankFileReader::read_into_buffer(const QString& path) {
    size_ = 0;
#ifdef Q_OS_UNIX
    // The kind is checked before opening (opening a named pipe would wait for a writer), and
    // again on the open file, with the open itself non-blocking, in case the name was given
    // to another file in between.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return qt_error_string(errno);
    if (auto why = refusal(info))
        return why;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return qt_error_string(errno);
    const FileDescriptor closer{fd};
    if (::fstat(fd, &info) != 0)
        return qt_error_string(errno);
    if (auto why = refusal(info))
        return why;
    // One byte more than the size, to see a file that grows while it is read.
    size_t room = static_cast<size_t>(info.st_size) + 1;
    buffer_for(room);
    for (;;) {
        if (size_ == capacity_) {
            if (size_ > static_cast<size_t>(MAX_BANK_FILE_BYTES))
                return bank_file_too_large(static_cast<qint64>(size_));
            room = std::min(capacity_ * 2, static_cast<size_t>(MAX_BANK_FILE_BYTES) + 1);
            buffer_for(room);
        }
        const ssize_t got = ::read(fd, buffer_.get() + size_, capacity_ - size_);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const QString why = qt_error_string(errno);
            size_ = 0;
            return why;
        }
        if (got == 0)
            break;
        size_ += static_cast<size_t>(got);
    }
    if (size_ > static_cast<size_t>(MAX_BANK_FILE_BYTES))
        return bank_file_too_large(static_cast<qint64>(size_));
    return std::nullopt;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return QStringLiteral("not a regular file (%1)")
            .arg(info.isDir() ? QStringLiteral("a folder") : QStringLiteral("a special file"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return file.errorString();
    const qint64 size = file.size();
    if (size > MAX_BANK_FILE_BYTES)
        return bank_file_too_large(size);
    buffer_for(static_cast<size_t>(size) + 1);
    for (;;) {
        if (size_ == capacity_) {
            if (size_ > static_cast<size_t>(MAX_BANK_FILE_BYTES))
                return bank_file_too_large(static_cast<qint64>(size_));
            buffer_for(std::min(capacity_ * 2, static_cast<size_t>(MAX_BANK_FILE_BYTES) + 1));
        }
        const qint64 got = file.read(buffer_.get() + size_, static_cast<qint64>(capacity_ - size_));
        if (got < 0) {
            size_ = 0;
            return file.errorString();
        }
        if (got == 0)
            break;
        size_ += static_cast<size_t>(got);
    }
    if (size_ > static_cast<size_t>(MAX_BANK_FILE_BYTES))
        return bank_file_too_large(static_cast<qint64>(size_));
    return std::nullopt;
#endif
}

std::optional<QString> BankFileReader::read(const QString& path, simdjson::dom::element& document) {
    if (auto error = read_into_buffer(path))
        return error;
    return parse_buffer(document);
}

std::optional<QString> BankFileReader::parse(std::string_view bytes,
                                             simdjson::dom::element& document) {
    size_ = 0;
    char* out = buffer_for(bytes.size());
    if (!bytes.empty())
        std::memcpy(out, bytes.data(), bytes.size());
    size_ = bytes.size();
    return parse_buffer(document);
}

void BankFileReader::release_large_buffers() {
    if (capacity_ <= KEPT_BUFFER_BYTES)
        return;
    buffer_.reset();
    capacity_ = 0;
    size_ = 0;
    parser_ = simdjson::dom::parser();
    document_ = simdjson::dom::document();
    fallback_parser_ = simdjson::dom::parser();
    fallback_buffer_ = simdjson::padded_string();
}

std::optional<QString> BankFileReader::parse_buffer(simdjson::dom::element& document) {
    const std::string_view bytes(buffer_.get(), size_);
    // The padding after the bytes is what the parser may read past the end; it is set so
    // that its content never depends on an earlier, longer file.
    std::memset(buffer_.get() + size_, 0, simdjson::SIMDJSON_PADDING);
    // The parser would skip a byte-order mark silently; bank files must be plain UTF-8.
    if (starts_with_bom(bytes))
        return QStringLiteral("UTF-8 byte-order mark at the start of the file");

    // The parser and its document are made larger with room to spare, when the file needs it.
    // When this fails, the parse below tries again and reports the failure.
    if (parser_.capacity() < bytes.size()) {
        const simdjson::error_code reserved = parser_.allocate(with_room(bytes.size()), MAX_DEPTH);
        (void)reserved;
    }
    if (document_.capacity() < bytes.size()) {
        const simdjson::error_code reserved = document_.allocate(with_room(bytes.size()));
        (void)reserved;
    }
    const simdjson::error_code error =
        parser_
            .parse_into_document(document_, reinterpret_cast<const uint8_t*>(bytes.data()),
                                 bytes.size(), false)
            .get(document);
    if (error == simdjson::SUCCESS)
        return std::nullopt;
    if (error != simdjson::NUMBER_ERROR)
        return describe(error);

    // simdjson refuses integers beyond 64 bits, which are valid JSON. Such a file is read
    // again by nlohmann (which keeps them as floating-point numbers) and re-serialised for
    // simdjson. The nesting is checked first: nlohmann's recursion must not meet a document
    // that is nested deeper than the limit.
    if (json_nesting_depth(bytes) > MAX_DEPTH)
        return describe(simdjson::DEPTH_ERROR);
    std::string reserialised;
    try {
        reserialised = nlohmann::ordered_json::parse(bytes).dump();
    } catch (const std::exception&) {
        return describe(error);
    }
    fallback_buffer_ = simdjson::padded_string(reserialised);
    const simdjson::error_code again = fallback_parser_.parse(fallback_buffer_).get(document);
    if (again != simdjson::SUCCESS)
        return describe(again);
    return std::nullopt;
}

}  // namespace quelvo
