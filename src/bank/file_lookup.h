#pragma once

// Finds a subject's bank file in the candidate asset folders: an exact name first (in every
// folder), then a fuzzy match on letters and numerals.

#include <QString>
#include <QStringList>

#include <optional>

namespace quelvo {

// Lower-cased, with every character that is not a letter or a numeral (of any script) removed.
QString _norm_name(const QString& text);

// Every "clean", then every "normalized", then every "normalised" removed.
QString _strip_common_suffixes(const QString& text);

// The name a file is compared by in the fuzzy pass.
QString match_name(const QString& file_name);

// The "*.json" files of a folder in name order; names that begin with a full stop are left out.
QStringList list_json_files(const QString& folder);

struct LocatedFile {
    QString path;
    bool fuzzy = false;  // found by the fuzzy pass, not under the preferred name
};

std::optional<LocatedFile> locate_json_file(const QStringList& folders,
                                            const QString& preferred_file_name);

}  // namespace quelvo
