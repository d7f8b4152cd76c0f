# Installation settings: the texts that name the maker and its people. They are set at
# configure time (cmake -DMENTOR_NAME="..." ...) and compiled into a generated header.
set(FOOTER_NOTICE "© 2026 QUELVO PRO Practice Software" CACHE STRING "Login page footer: the maker and the year")
set(MENTOR_NAME "Your Exam Mentor" CACHE STRING "Mentor named on the results and splash screens")
set(MENTOR_CONTACT_NUMBER "+000 000 000 0000" CACHE STRING "Mentor's contact number")
set(DEVELOPER_ROLE_LINE "Developed by the QUELVO PRO team" CACHE STRING "Developer line of the splash screen")
set(CONTACT_WEB_ADDRESS "https://example.org/quelvo-pro" CACHE STRING "Contact web address of the splash screen")
set(CONTACT_EMAILS "support@example.org;help@example.org" CACHE STRING "The two contact e-mail addresses of the splash screen, separated by a semicolon")

set(QUELVO_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/src/app/installation_settings.h.in"
               "${QUELVO_GENERATED_DIR}/installation_settings.h" @ONLY)
add_library(quelvo_settings INTERFACE)
target_include_directories(quelvo_settings INTERFACE "${QUELVO_GENERATED_DIR}")
