#pragma once

#include <QString>

namespace quelvo {

// What a numbered button of the exam window tells a screen reader beside its number (its
// name): the state its colour shows, "answered" or "unanswered", then ", flagged" on a question
// flagged for review and ", current" on the question shown, e.g. "answered, flagged, current".
inline QString question_button_description(bool answered, bool flagged, bool current) {
    QString description = answered ? QStringLiteral("answered") : QStringLiteral("unanswered");
    if (flagged)
        description += QStringLiteral(", flagged");
    if (current)
        description += QStringLiteral(", current");
    return description;
}

}  // namespace quelvo
