# vihkura_warnings: the warnings for the program's own code, in the words of each compiler. Every
# target of the project links it; warnings as errors come from CMAKE_COMPILE_WARNING_AS_ERROR.
# clang-cl takes MSVC's options: its -Wall would be every warning clang has.
add_library(vihkura_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC" OR MSVC)
    target_compile_options(vihkura_warnings INTERFACE /W4)
else()
    target_compile_options(vihkura_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()
