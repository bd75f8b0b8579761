# Read by cpack for each generator of cmake/WindowsPackaging.cmake.
if(CPACK_GENERATOR STREQUAL "ZIP")
    set(CPACK_PACKAGE_FILE_NAME "vihkura-${CPACK_PACKAGE_VERSION}-win64")
elseif(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "vihkura-${CPACK_PACKAGE_VERSION}-setup")
endif()
