#pragma once

#include <QString>

#include <cstdint>

namespace quelvo::bench {

// Writes a synthetic bank into `assets_folder`: one file per catalogue subject, each with
// `questions_per_file` entries mixing every accepted shape, with some duplicates and some
// broken entries. Returns the number of bytes written.
// With `subjects` >= 0 only the first `subjects` files of the catalogue are written.
std::uint64_t write_synthetic_bank(const QString& assets_folder, int questions_per_file,
                                   int subjects = -1);

}  // namespace quelvo::bench
