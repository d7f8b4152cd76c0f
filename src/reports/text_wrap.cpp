/*
 * Breaks cell text into lines that fit a column, using a width function supplied by the caller.
 * The text is cut into paragraphs, each paragraph into words, and the words are refilled line by
 * line, so runs of white space inside a paragraph shrink to one space.
 */
#include "reports/text_wrap.h"

namespace quelvo::reports {

namespace {

bool is_line_break(QChar c) {
    switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x85:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

QStringList split_words(const QString& paragraph) {
    QStringList words;
    qsizetype start = -1;
    // Runs one step past the end, where the end counts as a space and closes the last word.
    for (qsizetype i = 0; i <= paragraph.size(); ++i) {
        const bool space = i == paragraph.size() || paragraph.at(i).isSpace();
        if (space && start >= 0) {
            words << paragraph.mid(start, i - start);
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

}  // namespace

// Empty paragraphs between breaks are kept: "a\n\nb" gives "a", "" and "b", while "a\n" gives just
// "a".
QStringList split_paragraphs(const QString& text) {
    QStringList paragraphs;
    qsizetype start = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (!is_line_break(c)) {
            ++i;
            continue;
        }
        paragraphs << text.mid(start, i - start);
        // A "\r\n" pair is one break, not two with an empty paragraph between them.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        ++i;
        start = i;
    }
    if (start < n)
        paragraphs << text.mid(start);
    return paragraphs;
}

QStringList wrap_text(const QString& text, const WrapRule& rule, const MeasureText& measure) {
    if (text.isEmpty())
        return {rule.empty_text_line};
    // Works on a copy. With the flag set, "\r\n" still breaks at its "\n", but a lone "\r" no
    // longer breaks anything.
    QString source = text;
    if (rule.drop_carriage_returns)
        source.remove(u'\r');
    const double limit = rule.column_width - rule.inner_margin;
    const double space_width = measure(QStringLiteral(" "));

    QStringList lines;
    for (const QString& paragraph : split_paragraphs(source)) {
        const QStringList words = split_words(paragraph);
        if (words.isEmpty()) {
            lines << QString();
            continue;
        }
        QString line = words.front();
        double line_width = measure(line);
        for (qsizetype w = 1; w < words.size(); ++w) {
            const double word_width = measure(words[w]);
            // The width is a running sum, so the line is not measured again for each word. With a
            // limit of 158 and a space of 3, words of 100 and 50 share a line at 153; a further
            // word of 10 would reach 166 and starts the next.
            if (line_width + space_width + word_width <= limit) {
                line += u' ';
                line += words[w];
                line_width += space_width + word_width;
            } else {
                lines << line;
                line = words[w];
                line_width = word_width;
            }
        }
        lines << line;
    }
    // Reached when the text held nothing but dropped carriage returns; callers still get one line.
    if (lines.isEmpty())
        return {rule.empty_text_line};
    return lines;
}

}  // namespace quelvo::reports
