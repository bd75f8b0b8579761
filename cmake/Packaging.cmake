# The Debian package: what `cmake --install` puts under /usr, with the dependencies that
# dpkg-shlibdeps finds in the program (the Qt 6 libraries among them). Debian's libqt6gui6
# carries the X11 platform plugin itself, so nothing loaded at run time needs a name of its own.
# The packaged program uses the system's Qt from /usr/lib, so it needs no search path of its own.
set_target_properties(vihkura PROPERTIES INSTALL_RPATH "")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vihkura)
set(CPACK_PACKAGE_VENDOR Norvelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian's synopsis is a phrase without a leading article.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small notebook of twenty pages of plain text")
set(CPACK_PACKAGE_DESCRIPTION "\
Vihkura 99 keeps twenty pages of plain text in one notebook file. A scroll\n\
bar under the editor turns the pages, and the whole notebook is saved, opened\n\
and printed at once. The menus are in Finnish and English, and the editor's\n\
colours are remembered.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed into /usr below DESTDIR, so that the desktop entry names /usr/bin/vihkura, not the
# folder the package is put together in.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Norvelo <vihkura@norvelo.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcups is opened when the first job is printed, where dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libcups2)
# Qt's Finnish translation, for the buttons and dialogs of Qt's own while the program speaks
# Finnish; without it they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)

include(CPack)
