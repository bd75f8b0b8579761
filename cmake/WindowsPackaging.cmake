# The Windows packages, from the install tree (cmake/Windows.cmake puts the DLLs and plug-ins in
# it): vihkura-VERSION-win64.zip, a folder to unpack and run, and, with NSIS, the installer
# vihkura-VERSION-setup.exe: the program under Program Files, a Start menu entry, the notebook
# file type .vhk opened by the program, and an uninstaller that takes all of it away again.
set(CPACK_PACKAGE_NAME vihkura)
set(CPACK_PACKAGE_VENDOR Norvelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A small notebook of twenty pages of plain text")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vihkura 99")
set(CPACK_PACKAGE_EXECUTABLES vihkura "Vihkura 99")
# The program lies in the installed folder itself, not in a bin folder under it: the Start menu
# entry and the installer's Run box name it there.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_STRIP_FILES ON)
# The NSIS commands below hold quotes and backslashes that must reach the script as written.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_GENERATOR ZIP)
set(CPACK_ZIP_COMPONENT_INSTALL OFF)
# Each generator names its file (cpack reads this for each of them).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackageNames.cmake)

find_program(VIHKURA_MAKENSIS makensis)
if(VIHKURA_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
    set(CPACK_NSIS_EXECUTABLE ${VIHKURA_MAKENSIS})
    # A 64-bit installer for a 64-bit program, which goes under the 64-bit Program Files.
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_PACKAGE_NAME "Vihkura 99")
    set(CPACK_NSIS_DISPLAY_NAME "Vihkura 99")
    set(CPACK_NSIS_INSTALLED_ICON_NAME vihkura.exe)
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN vihkura.exe)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # The file type, for every user, as an installer under Program Files has the right to.
    set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  WriteRegStr HKLM "Software\Classes\.vhk" "" "Vihkura.Notebook"
  WriteRegStr HKLM "Software\Classes\Vihkura.Notebook" "" "Vihkura 99 notebook"
  WriteRegStr HKLM "Software\Classes\Vihkura.Notebook\DefaultIcon" "" "$INSTDIR\vihkura.exe,0"
  WriteRegStr HKLM "Software\Classes\Vihkura.Notebook\shell\open\command" "" '"$INSTDIR\vihkura.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]=])
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  DeleteRegKey HKLM "Software\Classes\Vihkura.Notebook"
  ReadRegStr $0 HKLM "Software\Classes\.vhk" ""
  StrCmp $0 "Vihkura.Notebook" 0 +2
  DeleteRegKey HKLM "Software\Classes\.vhk"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]=])
endif()

include(CPack)
