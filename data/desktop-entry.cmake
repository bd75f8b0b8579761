# Writes the desktop entry into the installed tree, run by `cmake --install` once the prefix is
# known: the entry names the installed program by its full path, so that a desktop starts this
# program whatever PATH holds (a per-user install in ~/.local/bin is on no PATH at first). The
# caller sets entry_template (the entry with @VIHKURA_EXEC@ for the command), entry_name and
# bindir and applications (each absolute, or relative to the prefix).
foreach(folder bindir applications)
    if(NOT IS_ABSOLUTE "${${folder}}")
        set(${folder} "${CMAKE_INSTALL_PREFIX}/${${folder}}")
    endif()
endforeach()

# A path of plain characters stands as it is; any other is quoted, with the four characters a
# quoted argument escapes, and the backslashes doubled again for the entry's string value.
set(program "${bindir}/vihkura")
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
    set(VIHKURA_EXEC "${program}")
else()
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(VIHKURA_EXEC "\"${quoted}\"")
endif()

set(entry "$ENV{DESTDIR}${applications}/${entry_name}")
message(STATUS "Installing: ${entry}")
configure_file("${entry_template}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
