#pragma once

#include <optional>

namespace quelvo {

// The previous figures of one student at one exam.
struct AttemptFigures {
    int attempts = 0;
    std::optional<double> best;
    std::optional<double> last;
};

}  // namespace quelvo
