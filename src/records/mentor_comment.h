#pragma once

#include <QString>

namespace quelvo {

// The mentor's two-line verdict for a score percentage (whole or fractional): the headline of
// the first band whose lower bound the score reaches, a line break, and the band's second line.
QString mentor_comment_for(double score);

}  // namespace quelvo
