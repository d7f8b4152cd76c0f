#pragma once

// The fixed catalogue of subjects: display names in catalogue order, with the file name looked
// for when it is not simply the display name followed by ".json".

#include <QString>

#include <array>

namespace quelvo {

struct CatalogueRow {
    const char* display_name;
    const char* file_name;  // nullptr: the display name followed by ".json"
};

inline constexpr size_t CATALOGUE_SIZE = 96;

const std::array<CatalogueRow, CATALOGUE_SIZE>& subject_catalogue();

QString display_name(const CatalogueRow& row);
QString preferred_file_name(const CatalogueRow& row);

}  // namespace quelvo
