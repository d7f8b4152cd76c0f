/*
 * Scans the raw bytes once with a running depth and a high-water mark; it does not check that
 * opening and closing brackets match in kind.
 */
#include "bank/json_depth.h"

#include <algorithm>

namespace quelvo {

std::size_t json_nesting_depth(std::string_view bytes) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 is skipped, as the unsigned counter would wrap.
            --depth;
        }
    }
    return deepest;
}

}  // namespace quelvo
