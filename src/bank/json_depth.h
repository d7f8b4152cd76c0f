#pragma once

#include <cstddef>
#include <string_view>

namespace quelvo {

// The deepest nesting of arrays and objects in a JSON text (strings are skipped). Checked
// before parsing, so that a hostile file cannot drive a parser's recursion off the stack.
std::size_t json_nesting_depth(std::string_view bytes);

}  // namespace quelvo
