# Deployment of a Windows build made without windeployqt (the mingw-w64 cross build: qtbase
# 6.4 ships no windeployqt). The Qt plugins the app loads are installed beside the
# executables, and every DLL that the executables and those plugins load, directly or
# through each other, is found with file(GET_RUNTIME_DEPENDENCIES) among the SDK's and the
# compiler's DLLs.
#
# The PE reader lower-cases the DLL names it reads ("qt6core.dll"), and the folders here are
# case-sensitive, so the search runs over a folder of lower-case links to the real files;
# each found link is installed as the file it points at, under that file's own name.

set(QUELVO_DEPLOY_PLUGINS
    platforms/qwindows.dll
    styles/qwindowsvistastyle.dll
    imageformats/qgif.dll
    imageformats/qico.dll
    imageformats/qjpeg.dll
    sqldrivers/qsqlite.dll
    sqldrivers/qsqlpsql.dll)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE quelvo_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(quelvo_gcc_dir "${quelvo_libgcc}" DIRECTORY)
set(quelvo_dll_dirs "${QUELVO_WINDOWS_SDK}/bin" "${quelvo_gcc_dir}")
foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
  list(APPEND quelvo_dll_dirs "${root}/lib" "${root}/bin")
endforeach()

set(quelvo_alias_dir "${CMAKE_BINARY_DIR}/dll-search")
file(REMOVE_RECURSE "${quelvo_alias_dir}")
file(MAKE_DIRECTORY "${quelvo_alias_dir}")
foreach(dir IN LISTS quelvo_dll_dirs)
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" lower)
    if(NOT EXISTS "${quelvo_alias_dir}/${lower}")
      file(CREATE_LINK "${dll}" "${quelvo_alias_dir}/${lower}" SYMBOLIC)
    endif()
  endforeach()
endforeach()

set(quelvo_plugin_sources "")
foreach(plugin IN LISTS QUELVO_DEPLOY_PLUGINS)
  set(source "${QUELVO_WINDOWS_SDK}/plugins/${plugin}")
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "Qt plugin ${plugin} missing from the SDK ${QUELVO_WINDOWS_SDK}")
  endif()
  get_filename_component(subdir "${plugin}" DIRECTORY)
  install(FILES "${source}" DESTINATION "${QUELVO_BIN_DESTINATION}/${subdir}")
endforeach()

find_program(QUELVO_OBJDUMP NAMES ${QUELVO_MINGW_TRIPLE}-objdump objdump REQUIRED)

install(CODE "
set(quelvo_exes \"quelvo-pro.exe;quelvo-bank-check.exe;quelvo-centre.exe\")
set(quelvo_plugins \"${QUELVO_DEPLOY_PLUGINS}\")
set(quelvo_alias_dir \"${quelvo_alias_dir}\")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${QUELVO_OBJDUMP}\")
")
install(CODE [[
set(quelvo_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(executables "")
foreach(exe IN LISTS quelvo_exes)
  if(EXISTS "${quelvo_root}/${exe}")
    list(APPEND executables "${quelvo_root}/${exe}")
  endif()
endforeach()
set(libraries "")
foreach(plugin IN LISTS quelvo_plugins)
  list(APPEND libraries "${quelvo_root}/${plugin}")
endforeach()
file(GET_RUNTIME_DEPENDENCIES
     EXECUTABLES ${executables}
     LIBRARIES ${libraries}
     DIRECTORIES "${quelvo_alias_dir}"
     RESOLVED_DEPENDENCIES_VAR found
     UNRESOLVED_DEPENDENCIES_VAR system
     PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
foreach(link IN LISTS found)
  file(REAL_PATH "${link}" dll)
  file(INSTALL DESTINATION "${quelvo_root}" TYPE SHARED_LIBRARY FILES "${dll}")
endforeach()
# What is left unresolved must be Windows' own libraries, never one of ours or Qt's.
foreach(name IN LISTS system)
  if(name MATCHES "^(qt6|lib)")
    message(FATAL_ERROR "Windows deployment: ${name} not found in the SDK")
  endif()
endforeach()
]])
