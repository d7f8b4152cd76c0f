#include "exam/bank_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace quelvo {

QString shown_bank_text(const QString& text) {
    if (text.size() <= MAX_SHOWN_TEXT)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(MAX_SHOWN_TEXT);
    const qsizetype cut =
        graphemes.isAtBoundary() ? MAX_SHOWN_TEXT : graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(cut, 0)) + QStringLiteral("…");
}

QString with_break_chances(const QString& text, int run) {
    QString out;
    int unbroken = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const QStringView piece = QStringView(text).mid(start, next - start);
        const QChar first = piece.front();
        if (first.isSpace() || first == u'\u200B' || first == u'-') {
            unbroken = 0;
        } else if (++unbroken > run) {
            out += u'\u200B';
            unbroken = 1;
        }
        out += piece;
        start = next;
    }
    return out;
}

}  // namespace quelvo
