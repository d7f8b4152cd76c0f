/*
 * Turns the loader's reports into printable lines and a count that can decide an exit status. A
 * first pass over the reports writes each file's faults and notes which subjects the file served;
 * a second adds subjects served by a file of another name, and a last one adds files that served
 * several subjects. The explanation summary is separate and adds nothing to the count.
 */
#include "findings.h"

#include <algorithm>
#include <map>

namespace quelvo::bank_check {
namespace {

// Whitespace, line breaks included, shrinks to single spaces, so a finding stays on one line. A
// text of 60 characters is kept whole; one of 61 becomes 59 and an ellipsis, again 60 before the
// quotes are added.
QString excerpt(const QString& question) {
    constexpr qsizetype LIMIT = 60;
    QString one_line = question.simplified();
    if (one_line.size() > LIMIT)
        one_line = one_line.left(LIMIT - 1) + QChar(0x2026);
    return QLatin1Char('"') + one_line + QLatin1Char('"');
}

QString at(qsizetype element) {
    return QStringLiteral("  #") + QString::number(element) + QStringLiteral(": ");
}

}  // namespace

// An empty list of reports gives true, since no report speaks against it.
bool all_subjects_from_own_files(const std::vector<SubjectLoadReport>& reports) {
    for (const auto& r : reports) {
        if (r.outcome != SubjectLoadReport::Outcome::loaded || r.fuzzy)
            return false;
    }
    return true;
}

Findings describe_findings(const std::vector<SubjectLoadReport>& reports) {
    Findings out;
    std::map<QString, QStringList> subjects_of_file;  // files in path order
    std::map<QString, bool> described;

    for (const auto& r : reports) {
        if (r.outcome != SubjectLoadReport::Outcome::loaded)
            continue;
        // The subject is noted before the file is checked for having been described, as otherwise
        // the second subject of a shared file would be missing from the list below.
        subjects_of_file[r.path] << r.display_name;
        // Two subjects loaded from one file bring the same faults twice; only the first report is
        // written and counted. The lookup creates a missing entry as false.
        if (described[r.path] || r.finding_count() == 0) {
            described[r.path] = true;
            continue;
        }
        described[r.path] = true;
        out.lines << r.path;
        if (!r.top_level_problem.isEmpty())
            out.lines << QStringLiteral("  no list of questions: ") + r.top_level_problem;
        for (const auto& f : r.non_objects)
            out.lines << at(f.element) + QStringLiteral("not a question object, skipped");
        for (const auto& [f, first] : r.duplicates) {
            out.lines << at(f.element) + QStringLiteral("duplicate of #") + QString::number(first) +
                             QStringLiteral(", dropped: ") + excerpt(f.question);
        }
        for (const auto& f : r.unrecognized_answers) {
            out.lines << at(f.element) +
                             QStringLiteral("correct answer not recognized, \"A\" assumed: ") +
                             excerpt(f.question);
        }
        for (const auto& [f, what] : r.empty_fields)
            out.lines << at(f.element) + QStringLiteral("empty ") + what + QStringLiteral(": ") +
                             excerpt(f.question);
        out.count += r.finding_count();
    }

    QStringList fuzzy;
    for (const auto& r : reports) {
        // A fuzzy match is listed even when its file turned out to be unreadable; only a subject
        // with no file at all is passed over.
        if (r.outcome == SubjectLoadReport::Outcome::not_found || !r.fuzzy)
            continue;
        fuzzy << QStringLiteral("  \"") + r.display_name + QStringLiteral("\" (") +
                     r.preferred_file_name + QStringLiteral(" not found) is served by ") + r.path;
        ++out.count;
    }
    for (const auto& [path, subjects] : subjects_of_file) {
        // A shared file counts once, however many subjects it serves, and on top of the fuzzy
        // matches: a file serving its own subject and one other adds 2 in all.
        if (subjects.size() < 2)
            continue;
        fuzzy << QStringLiteral("  ") + path + QStringLiteral(" serves ") +
                     QString::number(subjects.size()) + QStringLiteral(" subjects: \"") +
                     subjects.join(QStringLiteral("\", \"")) + QLatin1Char('"');
        ++out.count;
    }
    if (!fuzzy.isEmpty())
        out.lines << QStringLiteral("Fuzzy matches") << fuzzy;
    return out;
}

QStringList describe_explanations(const QuestionBank& bank) {
    QStringList lines;
    for (const auto& [subject, list] : bank) {
        if (list.empty())
            continue;  // a subject without questions is reported as such elsewhere
        // A subject with nothing missing still gets its line, such as "0 of 40".
        const auto missing = std::count_if(list.begin(), list.end(), [](const QuestionItem& q) {
            return q.explanation.is_blank();
        });
        lines << QStringLiteral("%1: %2 of %3 questions without an explanation")
                     .arg(subject)
                     .arg(missing)
                     .arg(list.size());
    }
    return lines;
}

}  // namespace quelvo::bank_check
