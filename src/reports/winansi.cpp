#include "reports/winansi.h"

#include <QList>
#include <QStringView>

#include <array>

namespace quelvo::reports {

namespace {

// cp1252 0x80..0x9F; 0 where the code is unassigned.
constexpr std::array<char16_t, 32> HIGH_BLOCK = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Letters and signs that have no decomposition but an obvious plain form.
struct Fallback {
    char32_t from;
    const char* to;
};
constexpr std::array<Fallback, 20> FALLBACKS = {{
    {0x0199, "k"},    {0x0198, "K"},  // ƙ Ƙ
    {0x0257, "d"},    {0x018A, "D"},  // ɗ Ɗ
    {0x0253, "b"},    {0x0181, "B"},  // ɓ Ɓ
    {0x01B4, "y"},    {0x01B3, "Y"},  // ƴ Ƴ
    {0x0131, "i"},    {0x0142, "l"},    {0x0141, "L"}, {0x0111, "d"}, {0x0110, "D"},
    {0x02BC, "\x92"}, {0x02BB, "\x91"},  // modifier-letter apostrophes
    {0x2010, "-"},    {0x2011, "-"},    {0x2212, "-"}, {0x2032, "'"}, {0x2033, "\""},
}};

bool is_combining_mark(char32_t cp) {
    const auto category = QChar::category(cp);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

QString from_code_point(char32_t cp) {
    return QString::fromUcs4(&cp, 1);
}

// Writes a character that WinAnsi lacks, with the combining marks that follow it, as its base
// letter plus whatever marks compose with it into a WinAnsi character.
void append_fallback(std::string& out, const QString& cluster) {
    const auto points = cluster.normalized(QString::NormalizationForm_KD).toUcs4();
    char32_t base = 0;
    bool wrote_any = false;
    auto flush = [&] {
        if (base == 0)
            return;
        if (const unsigned char b = winansi_byte(base)) {
            out += static_cast<char>(b);
            wrote_any = true;
        } else {
            for (const auto& f : FALLBACKS) {
                if (f.from == base) {
                    out += f.to;
                    wrote_any = true;
                    break;
                }
            }
        }
        base = 0;
    };
    for (const char32_t p : points) {
        if (is_combining_mark(p)) {
            if (base == 0)
                continue;
            const QString composed = (from_code_point(base) + from_code_point(p))
                                         .normalized(QString::NormalizationForm_C);
            const auto c = composed.toUcs4();
            if (c.size() == 1 && winansi_byte(c[0]) != 0)
                base = c[0];
            continue;
        }
        flush();
        base = p;
    }
    flush();
    if (!wrote_any)
        out += '?';
}

}  // namespace

unsigned char winansi_byte(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F)
        return static_cast<unsigned char>(cp);
    if (cp >= 0xA0 && cp <= 0xFF)
        return static_cast<unsigned char>(cp);
    if (cp < 0x100)
        return 0;  // controls
    for (std::size_t i = 0; i < HIGH_BLOCK.size(); ++i) {
        if (HIGH_BLOCK[i] != 0 && HIGH_BLOCK[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

std::string to_winansi(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F) {
            plain = false;
            break;
        }
    }
    if (plain) {
        for (const QChar c : text)
            out += static_cast<char>(c.unicode());
        return out;
    }
    // Precompose first so that a letter typed as base + combining mark (o + U+0301) meets its
    // WinAnsi form (ó) when there is one.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const auto points = composed.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t cp = points[i];
        if (cp == '\t' || cp == '\n' || cp == '\r') {
            out += ' ';
            continue;
        }
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))
            continue;
        if (const unsigned char b = winansi_byte(cp)) {
            out += static_cast<char>(b);
            continue;
        }
        if (is_combining_mark(cp))
            continue;  // a mark that found no WinAnsi letter to sit on
        if (QChar::category(cp) == QChar::Other_Format)
            continue;  // zero-width joiners, direction marks
        QString cluster = from_code_point(cp);
        while (i + 1 < points.size() && is_combining_mark(points[i + 1]))
            cluster += from_code_point(points[++i]);
        append_fallback(out, cluster);
    }
    return out;
}

}  // namespace quelvo::reports
