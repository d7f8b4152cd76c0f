# Third-party libraries. libharu ships neither a CMake package nor a pkg-config file,
# so it is found by hand and wrapped in an imported target.
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets Sql Charts Test)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Threads REQUIRED)

find_path(HARU_INCLUDE_DIR hpdf.h)
find_library(HARU_LIBRARY NAMES hpdf libhpdf)
if(NOT HARU_INCLUDE_DIR OR NOT HARU_LIBRARY)
  message(FATAL_ERROR "libharu (hpdf.h, libhpdf) not found: install libhpdf-dev")
endif()
add_library(Haru::hpdf UNKNOWN IMPORTED)
set_target_properties(Haru::hpdf PROPERTIES
  IMPORTED_LOCATION "${HARU_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${HARU_INCLUDE_DIR}")

# simdjson reads the question-bank files (read-only input, parsed at start-up).
find_package(simdjson REQUIRED)
