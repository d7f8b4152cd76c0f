# Helpers that register tests with CTest. Every test runs headless.
set(QUELVO_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "QUELVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "QUELVO_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")

# quelvo_add_gtest(<name> SOURCES ... LIBS ...): a GoogleTest executable, one CTest entry per test.
function(quelvo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # gtest_discover_tests cannot pass a list-valued ENVIRONMENT, so the folders reach the
  # tests as compile definitions and only the platform goes through the environment.
  target_compile_definitions(${name} PRIVATE QUELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             QUELVO_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  # A cross build (Windows under Wine) lists its cases when CTest runs, not while building.
  set(discovery_mode POST_BUILD)
  if(CMAKE_CROSSCOMPILING)
    set(discovery_mode PRE_TEST)
  endif()
  gtest_discover_tests(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${discovery_mode})
endfunction()

# quelvo_add_qttest(<name> SOURCES ... LIBS ...): a Qt Test executable, one CTest entry.
function(quelvo_add_qttest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${QUELVO_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# quelvo_add_benchmark(<name> SOURCES ... LIBS ... [ARGS ...]): a benchmark program that prints
# `name: value unit` lines; `make bench` builds and runs every one of them.
function(quelvo_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/support/bench_timing.h)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})  # bench/support/
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QUELVO_BENCHMARKS ${name})
  set_property(GLOBAL PROPERTY QUELVO_BENCH_ARGS_${name} "${ARG_ARGS}")
endfunction()

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt.
function(quelvo_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
