#pragma once

// A centre's roster as a trainer keeps it in a spreadsheet: one student a line, "name,staff
// number", saved as CSV (UTF-8, with or without a byte-order mark; a first line that names the
// columns is skipped). Fields may be quoted, with "" for a quote inside.

#include <QByteArray>
#include <QString>

#include <vector>

namespace quelvo {

struct RosterEntry {
    QString name;
    QString staff_number;
};

struct RosterProblem {
    int line = 0;  // from 1
    QString reason;
};

struct RosterFile {
    std::vector<RosterEntry> entries;
    std::vector<RosterProblem> problems;  // a roster with problems is not imported at all
};

RosterFile parse_roster_csv(const QByteArray& bytes);

}  // namespace quelvo
