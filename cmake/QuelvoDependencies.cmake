# Third-party libraries. libharu ships neither a CMake package nor a pkg-config file,
# so it is found by hand and wrapped in an imported target.
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets Sql Test)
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
# A static libharu (the Windows cross SDK's) needs its own libraries linked in after it.
if(HARU_LIBRARY MATCHES "\\.a$" AND NOT HARU_LIBRARY MATCHES "\\.dll\\.a$")
  find_package(PNG REQUIRED)
  find_package(ZLIB REQUIRED)
  set_property(TARGET Haru::hpdf APPEND PROPERTY INTERFACE_LINK_LIBRARIES PNG::PNG ZLIB::ZLIB)
endif()

# simdjson reads the question-bank files (read-only input, parsed at start-up).
find_package(simdjson REQUIRED)

# Boost.Multiprecision's decimal numbers (the exam's calculator): header-only, nothing to link.
find_path(BOOST_MULTIPRECISION_INCLUDE_DIR boost/multiprecision/cpp_dec_float.hpp)
if(NOT BOOST_MULTIPRECISION_INCLUDE_DIR)
  message(FATAL_ERROR "Boost.Multiprecision (boost/multiprecision/cpp_dec_float.hpp) not found: "
                      "install libboost-dev")
endif()
add_library(Boost::multiprecision INTERFACE IMPORTED)
set_target_properties(Boost::multiprecision PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${BOOST_MULTIPRECISION_INCLUDE_DIR}")
