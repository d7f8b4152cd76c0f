#include "portal/theme.h"

namespace quelvo {

QFont BASE_FONT() {
    return QFont(QStringLiteral("Segoe UI"), 12);
}
QFont BASE_FONT_BOLD() {
    return QFont(QStringLiteral("Segoe UI"), 13, QFont::Bold);
}
QFont BASE_FONT_LARGE() {
    return QFont(QStringLiteral("Montserrat"), 16, QFont::Bold);
}

}  // namespace quelvo
