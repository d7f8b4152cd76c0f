/*
 * Reads simdjson DOM values by switching on the element's type and then fetching the payload with
 * a typed get. Both text-form functions go through float_text() for doubles and simdjson::minify()
 * for lists and objects; one returns a QString, the other appends to a TextBlockWriter, so a
 * change to one needs the same change in the other. unique_members() folds repeated names into one
 * entry. Its names and values refer into the parsed document, which must outlive the result.
 */
#include "bank/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace quelvo::json {
namespace {

// The value of an element whose type the caller has checked.
template <typename T>
T get_or(Element value) {
    // A wrong type is not reported: the caller gets T{}, which for a number looks just like a real
    // 0.
    T out{};
    if (value.get(out) != simdjson::SUCCESS)
        return T{};
    return out;
}

}  // namespace

Object as_object(Element value) {
    return get_or<Object>(value);
}

simdjson::dom::array as_array(Element value) {
    return get_or<simdjson::dom::array>(value);
}

QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool is_empty_value(Element value) {
    using simdjson::dom::element_type;
    switch (value.type()) {
        case element_type::NULL_VALUE:
            return true;
        case element_type::STRING:
            // Nothing is trimmed here, so a string holding a single space counts as not empty.
            return get_or<std::string_view>(value).empty();
        case element_type::INT64:
            return get_or<int64_t>(value) == 0;
        case element_type::UINT64:
            return get_or<uint64_t>(value) == 0;
        // Negative zero compares equal to 0.0, so it is empty too.
        case element_type::DOUBLE:
            return get_or<double>(value) == 0.0;
        case element_type::BOOL:
            return !get_or<bool>(value);
        case element_type::ARRAY:
            return as_array(value).size() == 0;
        case element_type::OBJECT:
            return as_object(value).size() == 0;
    }
    return false;
}

QString float_text(double value) {
    // NaN and infinity are dealt with first because their to_chars() text has no exponent for the
    // steps below to split off.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Shortest round-trip digits, then laid out as fixed notation for exponents from -4 to 15
    // and as scientific notation outside that range.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const auto e_pos = sci.find('e');
    std::string mantissa = sci.substr(0, e_pos);
    // 1990.0 arrives as "1.99e+03": the mantissa is "1.99", and stoi() takes the sign and leading
    // zero of "+03" to give 3.
    const int exponent = std::stoi(sci.substr(e_pos + 1));
    std::string sign;
    if (!mantissa.empty() && mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    // Without the point, the digits stand for a number whose point belongs after the first digit.
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    std::string out;
    if (exponent >= -4 && exponent < 16) {
        // For 0.00015 the exponent is -4 and the digits are "15": three zeros go in between,
        // giving "0.00015".
        if (exponent < 0) {
            out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else {
            const auto int_len = static_cast<size_t>(exponent) + 1;
            // 1990.0 has digits "199" and four integer places, so one zero is padded before ".0".
            // 1234.5 has more digits than places and is split after the fourth.
            if (digits.size() <= int_len) {
                out = digits + std::string(int_len - digits.size(), '0') + ".0";
            } else {
                out = digits.substr(0, int_len) + "." + digits.substr(int_len);
            }
        }
    } else {
        // The exponent keeps its sign and at least two digits: 1.5e-7 becomes "1.5e-07".
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        char exp_buf[16];
        std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        out += exp_buf;
    }
    return QString::fromLatin1(sign + out);
}

QString text_form(Element value) {
    using simdjson::dom::element_type;
    switch (value.type()) {
        case element_type::STRING:
            return to_qstring(get_or<std::string_view>(value));
        case element_type::INT64:
            return QString::number(get_or<int64_t>(value));
        case element_type::UINT64:
            return QString::number(get_or<uint64_t>(value));
        case element_type::DOUBLE:
            return float_text(get_or<double>(value));
        case element_type::BOOL:
            return get_or<bool>(value) ? QStringLiteral("true") : QStringLiteral("false");
        case element_type::NULL_VALUE:
            return QString();
        case element_type::ARRAY:
        case element_type::OBJECT:
            return to_qstring(simdjson::minify(value));
    }
    return QString();
}

TextSpan write_text_form(Element value, TextBlockWriter& out) {
    using simdjson::dom::element_type;
    // The longest 64-bit integers take 20 characters, sign included, so to_chars() cannot run out
    // of room. It writes no terminator, hence the length taken from its end pointer.
    char digits[24];
    auto write_ascii = [&](const char* end) {
        return out.append_utf8(std::string_view(digits, static_cast<size_t>(end - digits)));
    };
    switch (value.type()) {
        case element_type::STRING:
            return out.append_utf8(get_or<std::string_view>(value));
        case element_type::INT64:
            return write_ascii(
                std::to_chars(digits, digits + sizeof digits, get_or<int64_t>(value)).ptr);
        case element_type::UINT64:
            return write_ascii(
                std::to_chars(digits, digits + sizeof digits, get_or<uint64_t>(value)).ptr);
        case element_type::DOUBLE:
            return out.append(float_text(get_or<double>(value)));
        case element_type::BOOL:
            return out.append_utf8(get_or<bool>(value) ? "true" : "false");
        case element_type::NULL_VALUE:
            return out.append_utf8({});
        case element_type::ARRAY:
        case element_type::OBJECT:
            return out.append_utf8(simdjson::minify(value));
    }
    return out.append_utf8({});
}

Members unique_members(Object object) {
    Members members;
    // Objects in bank files hold a handful of members; a linear search serves them, and an
    // index takes over for large objects so that hostile input stays linear.
    std::unordered_map<std::string_view, size_t> index;
    constexpr size_t LINEAR_LIMIT = 16;
    for (auto field : object) {
        if (static_cast<size_t>(members.size()) < LINEAR_LIMIT) {
            auto it = std::find_if(members.begin(), members.end(),
                                   [&](const auto& m) { return m.first == field.key; });
            if (it != members.end()) {
                it->second = field.value;
                continue;
            }
            members.push_back({field.key, field.value});
            // The index is built once, when the 16th distinct name is stored. The list never
            // shrinks, so later fields all take the indexed path below.
            if (static_cast<size_t>(members.size()) == LINEAR_LIMIT) {
                for (qsizetype i = 0; i < members.size(); ++i)
                    index.emplace(members[i].first, i);
            }
            continue;
        }
        // The size before the push is the position a new member will take. For a known name
        // emplace() changes nothing and returns the stored position, where the value is then
        // replaced: a=1, b=2, a=3 ends as a=3, b=2 on either path.
        auto [it, inserted] = index.emplace(field.key, static_cast<size_t>(members.size()));
        if (inserted)
            members.push_back({field.key, field.value});
        else
            members[static_cast<qsizetype>(it->second)].second = field.value;
    }
    return members;
}

}  // namespace quelvo::json
