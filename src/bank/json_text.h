#pragma once

// Helpers that read raw bank values (simdjson DOM elements) the way the question rules need
// them: emptiness, text form, and member lookup where a repeated member name keeps the later
// value at the first one's position.

#include "bank/text_block.h"

#include <QString>
#include <QVarLengthArray>

#include <simdjson.h>

#include <string_view>
#include <utility>

namespace quelvo::json {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;

// Absent is handled by the caller; null, "", any number equal to 0, false, [] and {} are empty.
bool is_empty_value(Element value);

// Text of a string value; decimal form of a number; "true"/"false"; the empty text for null;
// compact JSON for lists and objects.
QString text_form(Element value);

// The same text form, written into `out`.
TextSpan write_text_form(Element value, TextBlockWriter& out);

// The shortest text that reads back as `value`, in the usual "1.5", "1990.0", "1e+16" style.
QString float_text(double value);

QString to_qstring(std::string_view utf8);

// The object or array of an element already known to be one.
Object as_object(Element value);
simdjson::dom::array as_array(Element value);

// The object's members in file order, each name once: a repeated name keeps its first
// position and takes the later value. Held inline for objects of up to 16 members.
using Members = QVarLengthArray<std::pair<std::string_view, Element>, 16>;
Members unique_members(Object object);

}  // namespace quelvo::json
