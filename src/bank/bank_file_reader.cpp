#include "bank/bank_file_reader.h"

#include "bank/json_depth.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <cstring>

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

}  // namespace

std::optional<QString> BankFileReader::read(const QString& path, simdjson::dom::element& document) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), document);
}

std::optional<QString> BankFileReader::parse(std::string_view bytes,
                                             simdjson::dom::element& document) {
    // The parser would skip a byte-order mark silently; bank files must be plain UTF-8.
    if (starts_with_bom(bytes))
        return QStringLiteral("UTF-8 byte-order mark at the start of the file");

    buffer_ = simdjson::padded_string(bytes);
    const simdjson::error_code error = parser_.parse(buffer_).get(document);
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
