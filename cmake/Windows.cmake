# What a vihkura.exe needs beside it on Windows, where no system Qt is to be had: the DLLs of the
# Qt modules it links and of the compiler's runtime, and the plug-ins Qt loads at run time (the
# Windows platform and its style; offscreen for the tests). The install rules put them beside the
# program, so that an install tree, and the zip made of it, runs as it is. The tests of the build
# run under Wine (tests/support/wine-run) with the same DLLs.
set(VIHKURA_QT_MODULES Core Gui Widgets Network PrintSupport)

set(VIHKURA_COMPILER_RUNTIME)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(found ${found} REALPATH)
    if(NOT EXISTS ${found})
        message(FATAL_ERROR "The compiler's ${dll} was not found (${found})")
    endif()
    list(APPEND VIHKURA_COMPILER_RUNTIME ${found})
endforeach()

get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(VIHKURA_QT_BIN ${qt_core_dll} DIRECTORY)
get_target_property(qt_windows_plugin Qt6::QWindowsIntegrationPlugin IMPORTED_LOCATION_RELEASE)
get_filename_component(VIHKURA_QT_PLUGINS ${qt_windows_plugin} DIRECTORY)
get_filename_component(VIHKURA_QT_PLUGINS ${VIHKURA_QT_PLUGINS} DIRECTORY)

# Everything lies in the program's own folder, as a Windows program is installed.
set(qt_dlls)
foreach(module IN LISTS VIHKURA_QT_MODULES)
    list(APPEND qt_dlls $<TARGET_FILE:Qt6::${module}>)
endforeach()
install(FILES ${qt_dlls} ${VIHKURA_COMPILER_RUNTIME} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
    DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
    DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

# Qt's own buttons and dialogs in Finnish: Debian's translation of this Qt version (package
# qt6-translations-l10n), in translations/ beside the program, where QtTranslations finds it.
set(VIHKURA_QT_TRANSLATIONS /usr/share/qt6/translations)
if(NOT EXISTS ${VIHKURA_QT_TRANSLATIONS}/qtbase_fi.qm)
    message(FATAL_ERROR "Qt's Finnish translation ${VIHKURA_QT_TRANSLATIONS}/qtbase_fi.qm is "
        "missing (scripts/install-deps installs qt6-translations-l10n)")
endif()
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-translations-l10n
    OUTPUT_VARIABLE translations_version ERROR_QUIET)
if(NOT translations_version MATCHES "^${Qt6Core_VERSION}-")
    message(FATAL_ERROR "Qt's translations are of version '${translations_version}', not of the "
        "Qt for Windows, ${Qt6Core_VERSION}")
endif()
install(FILES ${VIHKURA_QT_TRANSLATIONS}/qtbase_fi.qm
    DESTINATION ${CMAKE_INSTALL_BINDIR}/translations)

# What Windows shows of the program (data/windows/vihkura.rc.in): its icon, made at build time
# from the PNGs the window and the Linux desktop entry use, the version information that --version
# and About give, and the application manifest.
enable_language(RC)
find_program(VIHKURA_ICOTOOL icotool REQUIRED)
set(icon_pngs)
foreach(size 16 32 48)
    list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/icons/vihkura-${size}.png)
endforeach()
set(VIHKURA_ICON ${CMAKE_CURRENT_BINARY_DIR}/vihkura.ico)
add_custom_command(OUTPUT ${VIHKURA_ICON}
    COMMAND ${VIHKURA_ICOTOOL} -c -o ${VIHKURA_ICON} ${icon_pngs}
    DEPENDS ${icon_pngs} VERBATIM)
set(VIHKURA_PRODUCT_NAME "Vihkura 99")
set(VIHKURA_COPYRIGHT "2026 Norvelo")
set(VIHKURA_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/vihkura.manifest)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/vihkura.manifest.in ${VIHKURA_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/vihkura.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/vihkura.rc @ONLY)
target_sources(vihkura PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/vihkura.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/vihkura.rc PROPERTIES
    OBJECT_DEPENDS "${VIHKURA_ICON};${VIHKURA_MANIFEST}")
