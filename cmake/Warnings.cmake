# vihkura_warnings: the warnings for the program's own code, in the words of each compiler. Every
# target of the project links it; warnings as errors come from CMAKE_COMPILE_WARNING_AS_ERROR.
add_library(vihkura_warnings INTERFACE)
target_compile_options(vihkura_warnings INTERFACE
    "$<IF:$<CXX_COMPILER_ID:MSVC>,/W4,-Wall;-Wextra;-Wpedantic>")
