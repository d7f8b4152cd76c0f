/*
 * Shortens and breaks texts at grapheme boundaries, so that no visible character is split.
 */
#include "exam/bank_text.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace quelvo {

QString shown_bank_text(const QString& text) {
    return cut_at_character(text, MAX_SHOWN_TEXT);
}

QString cut_at_character(const QString& text, qsizetype max) {
    if (text.size() <= max)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.setPosition(max);
    // When max falls inside a grapheme, the cut moves back to its start; if that is the first
    // grapheme, only the ellipsis remains.
    const qsizetype cut = graphemes.isAtBoundary() ? max : graphemes.toPreviousBoundary();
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
            // The piece that exceeds the run goes after the break and counts as the first of the
            // next run: with run 3, "abcdefg" splits into abc, def and g.
            out += u'\u200B';
            unbroken = 1;
        }
        out += piece;
        start = next;
    }
    return out;
}

}  // namespace quelvo
