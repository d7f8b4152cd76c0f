# Installation layout and installers.
#   Linux:   <prefix>/bin/quelvo-pro, bin/quelvo-bank-check, bin/quelvo-centre (the centre
#            server's administrator command), bin/quelvo-pro-launcher,
#            share/quelvo-pro/assets/, share/applications, share/icons/hicolor,
#            share/doc/quelvo-pro/ (the notices, cmake/QuelvoNotices.cmake).
#            The installed program finds share/quelvo-pro as its resource folder.
#   Windows: quelvo-pro.exe with the Qt libraries beside it (windeployqt, or
#            QuelvoWindowsDeploy.cmake for the mingw-w64 cross build), assets\ and licenses\
#            next to it;
#            the NSIS shortcuts start it in the student's %LOCALAPPDATA%\QUELVO PRO.
include(GNUInstallDirs)


if(WIN32)
  set(QUELVO_ASSET_DESTINATION "assets")
  set(QUELVO_BIN_DESTINATION ".")
else()
  set(QUELVO_ASSET_DESTINATION "${CMAKE_INSTALL_DATADIR}/quelvo-pro/assets")
  set(QUELVO_BIN_DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

install(TARGETS quelvo-pro RUNTIME DESTINATION ${QUELVO_BIN_DESTINATION})
foreach(tool IN ITEMS quelvo-bank-check quelvo-centre)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${QUELVO_BIN_DESTINATION})
  endif()
endforeach()
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/" DESTINATION ${QUELVO_ASSET_DESTINATION}
        FILES_MATCHING PATTERN "*.json" PATTERN "*.png" PATTERN "*.jpg" PATTERN "*.gif"
        PATTERN "*.ico")

if(UNIX AND NOT APPLE)
  install(PROGRAMS "${PROJECT_SOURCE_DIR}/packaging/linux/quelvo-pro-launcher"
          DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/linux/org.quelvo.QuelvoPro.desktop"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The desktop icon in every size the Windows icon carries: packaging/linux/icons/ holds its
  # PNG frames (packaging/linux/extract_icons.py writes them), the 256x256 one is the asset.
  set(icon_png "${PROJECT_SOURCE_DIR}/assets/quelvoproiconultra.png")
  if(EXISTS "${icon_png}")
    install(FILES "${icon_png}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
            RENAME org.quelvo.QuelvoPro.png)
  endif()
  file(GLOB icon_frames "${PROJECT_SOURCE_DIR}/packaging/linux/icons/*x*.png")
  foreach(frame IN LISTS icon_frames)
    get_filename_component(icon_size "${frame}" NAME_WE)
    install(FILES "${frame}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${icon_size}/apps
            RENAME org.quelvo.QuelvoPro.png)
  endforeach()
endif()

if(WIN32)
  set(QUELVO_ICO "${PROJECT_SOURCE_DIR}/assets/quelvo_pro_icon.ico")
  if(EXISTS "${QUELVO_ICO}")
    file(TO_CMAKE_PATH "${QUELVO_ICO}" QUELVO_ICO)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/quelvo-pro.rc"
                   "${CMAKE_BINARY_DIR}/quelvo-pro.rc" @ONLY)
    target_sources(quelvo-pro PRIVATE "${CMAKE_BINARY_DIR}/quelvo-pro.rc")
  endif()
  if(QUELVO_WINDOWS_SDK)
    # The mingw-w64 cross build (make windows): the SDK's Qt has no windeployqt.
    include(QuelvoWindowsDeploy)
  else()
    # Copies the Qt libraries and plugins next to the installed executable.
    find_program(WINDEPLOYQT_EXECUTABLE windeployqt HINTS "${Qt6_DIR}/../../../bin")
    if(WINDEPLOYQT_EXECUTABLE)
      install(CODE "execute_process(COMMAND \"${WINDEPLOYQT_EXECUTABLE}\" --no-translations --no-system-d3d-compiler \"\${CMAKE_INSTALL_PREFIX}/quelvo-pro.exe\")")
    endif()
    include(InstallRequiredSystemLibraries)
  endif()
endif()

set(CPACK_PACKAGE_NAME "quelvo-pro")
set(CPACK_PACKAGE_VENDOR "QUELVO PRO")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Practice application for computer-based multiple-choice examinations")
set(CPACK_PACKAGE_DESCRIPTION
    "QUELVO PRO lets candidates for civil-service promotion and professional qualifying
examinations practise computer-based multiple-choice tests: timed exams per subject,
simulation and real-exam modes, answer review, PDF result reports and a record of past
attempts. The demo question banks are installed in /usr/share/quelvo-pro/assets.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "QUELVO PRO")
set(CPACK_PACKAGE_CONTACT "QUELVO PRO Maintainers <support@example.org>")
set(CPACK_STRIP_FILES ON)

# Debian package.
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies come from dpkg-shlibdeps; the X11 platform plugin and the image
# format plugins (GIF, ICO, JPEG) are part of libqt6gui6 itself. Recommended: the colour emoji
# font for the splash screen's contact lines (boxes without it) and xdg-utils, through which
# the finished PDF reports are opened in the student's viewer.
# The SQLite driver of Qt SQL is a plugin, which dpkg-shlibdeps cannot see: it keeps the
# exam journal (quelvo_progress.db). So is its PostgreSQL driver, through which a PC of a
# centre and quelvo-centre reach the centre server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, xdg-utils")

# Windows installer (NSIS). The shortcuts start the program in the student's own folder,
# %LOCALAPPDATA%\QUELVO PRO, because the statistics file lives in the working directory and
# Program Files is read-only for students; that folder survives reinstalls and uninstalls.
# The shortcuts belong to the current user (their working folder is that user's own), so the
# user's Start-menu folder is created first (a shortcut cannot be written into a missing
# folder), and the installer's own all-users context is restored afterwards: the uninstall
# registry entries written after this block must land beside the others.
set(CPACK_NSIS_DISPLAY_NAME "QUELVO PRO")
set(CPACK_NSIS_PACKAGE_NAME "QUELVO PRO")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/assets/quelvo_pro_icon.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "quelvo-pro.exe")
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "SetShellVarContext current
     CreateDirectory '$LOCALAPPDATA\\\\QUELVO PRO'
     CreateDirectory '$SMPROGRAMS\\\\$STARTMENU_FOLDER'
     SetOutPath '$LOCALAPPDATA\\\\QUELVO PRO'
     CreateShortCut '$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\QUELVO PRO.lnk' '$INSTDIR\\\\quelvo-pro.exe'
     CreateShortCut '$DESKTOP\\\\QUELVO PRO.lnk' '$INSTDIR\\\\quelvo-pro.exe'
     SetOutPath '$INSTDIR'
     StrCmp $SV_ALLUSERS 'AllUsers' 0 +2
     SetShellVarContext all")
# The uninstaller runs in the all-users context for administrators; the student's shortcuts
# and Start-menu folder are removed in the current user's, then that context is restored.
set(CPACK_NSIS_DELETE_ICONS_EXTRA
    "SetShellVarContext current
     Delete '$SMPROGRAMS\\\\$START_MENU\\\\QUELVO PRO.lnk'
     Delete '$DESKTOP\\\\QUELVO PRO.lnk'
     RMDir '$SMPROGRAMS\\\\$START_MENU'
     UserInfo::GetAccountType
     Pop $0
     StrCmp $0 'Admin' +2
     StrCmp $0 'Power' 0 +2
     SetShellVarContext all")
set(CPACK_PACKAGE_EXECUTABLES "")
# The installer's licence page shows ours (without it CPack shows a text of its own).
if(QUELVO_LICENSE_TXT)
  set(CPACK_RESOURCE_FILE_LICENSE "${QUELVO_LICENSE_TXT}")
endif()
if(WIN32)
  # A 64-bit program: the 64-bit Unicode installer stub, installing under "Program Files".
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
endif()

include(CPack)
