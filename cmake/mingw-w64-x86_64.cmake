# Cross-compiling for 64-bit Windows with Debian's mingw-w64 on Linux.
# The -posix compilers are used on purpose: the -win32 flavour lacks std::mutex and
# std::thread. QUELVO_WINDOWS_SDK is the folder the cross SDK was installed into
# (scripts/windows/build-sdk.sh); libraries and CMake packages are searched there and in the
# mingw-w64 system folder only, never among the Linux libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUELVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUELVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELVO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QUELVO_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${QUELVO_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# Try-compile projects see the SDK folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUELVO_WINDOWS_SDK)
if(NOT QUELVO_WINDOWS_SDK AND DEFINED ENV{QUELVO_WINDOWS_SDK})
  set(QUELVO_WINDOWS_SDK "$ENV{QUELVO_WINDOWS_SDK}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QUELVO_MINGW_TRIPLE})
if(QUELVO_WINDOWS_SDK)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${QUELVO_WINDOWS_SDK}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
