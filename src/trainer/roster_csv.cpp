/*
 * Parses a two-column CSV of names and staff numbers into entries and a list of problems with
 * their line numbers. parse_roster_csv() decodes the bytes, then calls next_record() until the
 * text is used up; the two share the position and the line counter. Parsing goes on after a bad
 * record so that one pass reports as many problems as possible. Repeated names or numbers are
 * reported but still added to the entries, so look at the problems before using them.
 */
#include "trainer/roster_csv.h"

#include <QSet>
#include <QStringConverter>
#include <QStringDecoder>

namespace quelvo {
namespace {

// The fields of one record from `text` at `pos`, which ends past the record's line break.
// A quoted field may hold commas and line breaks.
QStringList next_record(const QString& text, qsizetype& pos, int& lines, bool& unclosed) {
    // Reads character by character, inside or outside quotes. The record "Li, ""Bo""",17 gives the
    // two fields Li, "Bo" and 17.
    QStringList fields;
    QString field;
    bool quoted = false, was_quoted = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted field stand for one; a single quote ends the
                // quoting.
                if (pos + 1 < text.size() && text[pos + 1] == QLatin1Char('"')) {
                    field += c;
                    ++pos;
                } else {
                    quoted = false;
                }
            } else {
                // Breaks inside quotes are counted too, or the line numbers of later problems
                // would be too low.
                if (c == QLatin1Char('\n'))
                    ++lines;
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !was_quoted) {
            // A quote opens quoting only while the field is still blank, and once per field;
            // elsewhere, as in ab"c, it is an ordinary character. Spaces before it are dropped.
            quoted = was_quoted = true;
            field.clear();
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
            was_quoted = false;
        } else if (c == QLatin1Char('\n')) {
            ++pos;
            ++lines;
            break;
        } else if (c != QLatin1Char('\r')) {
            // Carriage returns outside quotes are skipped, so files with CRLF breaks read the same
            // as those with LF.
            field += c;
        }
    }
    unclosed = quoted;
    // No comma follows the last field, so it is added here. Even a blank line therefore gives one
    // empty field, which the caller tests for.
    fields << field;
    for (QString& f : fields)
        f = f.trimmed();
    return fields;
}

bool is_header(const QStringList& fields) {
    return fields.size() == 2 &&
           fields[0].compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 &&
           fields[1].compare(QLatin1String("staff number"), Qt::CaseInsensitive) == 0;
}

}  // namespace

RosterFile parse_roster_csv(const QByteArray& bytes) {
    RosterFile roster;
    QStringDecoder decode(QStringConverter::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError()) {
        roster.problems.push_back({0, QStringLiteral("the file is not UTF-8 text")});
        return roster;
    }
    QSet<QString> names, numbers;
    // A byte order mark left at the front would become part of the first field and keep the header
    // from being recognised.
    qsizetype pos = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    int line = 1;
    while (pos < text.size()) {
        const int first_line = line;
        bool unclosed = false;
        const QStringList fields = next_record(text, pos, line, unclosed);
        if (unclosed) {
            roster.problems.push_back({first_line, QStringLiteral("a quote is not closed")});
            // The open quote has swallowed the rest of the text, so there is nothing left to
            // parse.
            break;
        }
        if (fields.size() == 1 && fields[0].isEmpty())
            continue;  // a blank line
        if (first_line == 1 && is_header(fields))
            continue;
        if (fields.size() != 2 || fields[0].isEmpty() || fields[1].isEmpty()) {
            roster.problems.push_back(
                {first_line, QStringLiteral("expected two fields: name, staff number")});
            continue;
        }
        RosterEntry entry{fields[0].simplified(), fields[1]};
        // Names are compared without regard to case, so "Ana Li" and "ANA LI" clash, while staff
        // numbers must match exactly. A record that repeats both gets only the message about the
        // name.
        if (names.contains(entry.name.toCaseFolded()))
            roster.problems.push_back(
                {first_line, QStringLiteral("the name \"%1\" is there twice").arg(entry.name)});
        else if (numbers.contains(entry.staff_number))
            roster.problems.push_back(
                {first_line,
                 QStringLiteral("the staff number \"%1\" is there twice").arg(entry.staff_number)});
        names.insert(entry.name.toCaseFolded());
        numbers.insert(entry.staff_number);
        roster.entries.push_back(entry);
    }
    return roster;
}

}  // namespace quelvo
