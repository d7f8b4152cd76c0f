#pragma once

#include <QString>
#include <QStringList>

namespace quelvo::testing {

// Runs one statement on a read-only connection of its own to the database file at `path`
// (waiting up to 5 s for a writer that holds it) and returns the first column of every row; a
// statement error comes back as one "error: ..." row.
QStringList sql_rows(const QString& path, const QString& statement);

}  // namespace quelvo::testing
