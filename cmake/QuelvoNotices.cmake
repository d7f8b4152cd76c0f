# Our licence and the third-party notices (licenses/components.tsv, checked by
# scripts/check-notices.sh):
#   - generated/third_party_notices.h: the program's version and the components this
#     platform's program ships, for the About box;
#   - the install rules: on Windows LICENSE.txt, THIRD_PARTY_NOTICES.md and the texts go to
#     licenses\ beside the program; on Linux to share/doc/quelvo-pro/ with `copyright` in
#     Debian's machine-readable format;
#   - QUELVO_LICENSE_TXT: LICENSE.txt with Windows line ends, for licenses\ and the installer's
#     licence page.

set(QUELVO_NOTICES_DIR "${PROJECT_SOURCE_DIR}/licenses")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${QUELVO_NOTICES_DIR}/components.tsv")

if(WIN32)
  set(quelvo_ships_here "windows")
else()
  set(quelvo_ships_here "linux")
endif()

# C++ string literal contents for a UTF-8 text.
function(quelvo_cxx_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS "${QUELVO_NOTICES_DIR}/components.tsv" quelvo_rows ENCODING UTF-8)
set(QUELVO_COMPONENT_ENTRIES "")
set(quelvo_texts "")
set(quelvo_installer_texts "")
foreach(row IN LISTS quelvo_rows)
  if(row MATCHES "^#" OR row STREQUAL "")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${row}")
  list(LENGTH fields count)
  if(NOT count EQUAL 7)
    message(FATAL_ERROR "licenses/components.tsv: not seven columns: ${row}")
  endif()
  list(GET fields 0 id)
  list(GET fields 1 name)
  list(GET fields 2 version)
  list(GET fields 3 licence)
  list(GET fields 6 ships)
  string(REPLACE " " ";" ships "${ships}")
  if(quelvo_ships_here IN_LIST ships)
    quelvo_cxx_literal(name "${name}")
    quelvo_cxx_literal(licence "${licence}")
    string(APPEND QUELVO_COMPONENT_ENTRIES "    {\"${name}\", \"${version}\", \"${licence}\"},\n")
    list(APPEND quelvo_texts "${QUELVO_NOTICES_DIR}/${id}.txt")
  elseif("installer" IN_LIST ships)
    list(APPEND quelvo_installer_texts "${QUELVO_NOTICES_DIR}/${id}.txt")
  endif()
endforeach()
# LICENSE: "MIT License", the copyright line, then the permission text.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" quelvo_licence_text)
if(NOT quelvo_licence_text MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE does not begin with the MIT licence's title and copyright line")
endif()
set(QUELVO_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" quelvo_licence_text "${CMAKE_MATCH_2}")
# Where the installed notices are, from the program's folder.
include(GNUInstallDirs)
if(WIN32)
  set(QUELVO_NOTICES_PLACE "licenses")
else()
  set(QUELVO_NOTICES_PLACE "../${CMAKE_INSTALL_DATADIR}/doc/quelvo-pro")
endif()
configure_file("${PROJECT_SOURCE_DIR}/src/app/third_party_notices.h.in"
               "${QUELVO_GENERATED_DIR}/third_party_notices.h" @ONLY)

# The full texts of the licences that the copyright files name (GPL-3.txt, LGPL-3.txt, ...):
# scripts/gather-notices.sh copies them under their Debian names, which begin with a capital,
# while the components' own files are named by their lower-case ids.
file(GLOB quelvo_common_licences "${QUELVO_NOTICES_DIR}/[A-Z]*.txt")

if(WIN32)
  # LICENSE.txt with Windows line ends: a file Notepad opens with a double click, and the
  # installer's licence page.
  set(QUELVO_LICENSE_TXT "${CMAKE_BINARY_DIR}/LICENSE.txt")
  file(READ "${PROJECT_SOURCE_DIR}/LICENSE" quelvo_licence_crlf)
  string(REPLACE "\n" "\r\n" quelvo_licence_crlf "${quelvo_licence_crlf}")
  file(WRITE "${QUELVO_LICENSE_TXT}" "${quelvo_licence_crlf}")
  install(FILES "${QUELVO_LICENSE_TXT}" "${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES.md"
                ${quelvo_texts} ${quelvo_installer_texts} ${quelvo_common_licences}
                "${QUELVO_NOTICES_DIR}/qt6-base-windows.patch"
          DESTINATION licenses)
else()
  set(quelvo_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/quelvo-pro")
  # LICENSE as Debian's format wants it: the permission text as the License paragraph, each
  # line indented and a blank line written " .".
  string(REPLACE "\n\n" "\n.\n" quelvo_licence_text "${quelvo_licence_text}")
  string(REPLACE "\n" "\n " QUELVO_DEBIAN_LICENCE " ${quelvo_licence_text}")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in"
                 "${CMAKE_BINARY_DIR}/debian-copyright" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/debian-copyright" DESTINATION "${quelvo_doc_dir}"
          RENAME copyright)
  install(FILES "${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES.md" DESTINATION "${quelvo_doc_dir}")
  install(FILES ${quelvo_texts} ${quelvo_common_licences} DESTINATION "${quelvo_doc_dir}/licenses")
endif()
