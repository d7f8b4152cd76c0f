#pragma once

#include <QString>

namespace quelvo {

// What a screen reader says of a numbered question button besides its number:
// "answered" or "unanswered", then ", flagged" and ", current" where they hold.
inline QString question_button_description(bool answered, bool flagged, bool current) {
    QString text = answered ? QStringLiteral("answered") : QStringLiteral("unanswered");
    if (flagged)
        text += QStringLiteral(", flagged");
    if (current)
        text += QStringLiteral(", current");
    return text;
}

}  // namespace quelvo
