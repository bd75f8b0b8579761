# VIHKURA_SANITIZE: builds every target of the project with the sanitizers named, for the
# presets' asan and tsan builds. "address" is AddressSanitizer together with
# UndefinedBehaviorSanitizer, "thread" ThreadSanitizer; both stop at the first report, so a test
# with a finding fails. Qt itself stays as Debian built it. GCC 12's UBSan takes some of Qt's
# constant expressions for none, so the asan preset builds with clang.
set(VIHKURA_SANITIZE "" CACHE STRING "Sanitizers for every target: address, thread or none")
set_property(CACHE VIHKURA_SANITIZE PROPERTY STRINGS "" address thread)

if(VIHKURA_SANITIZE STREQUAL "address")
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(VIHKURA_SANITIZE STREQUAL "thread")
    set(sanitizers -fsanitize=thread)
elseif(NOT VIHKURA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VIHKURA_SANITIZE is address, thread or empty, not '${VIHKURA_SANITIZE}'")
endif()
if(DEFINED sanitizers)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    add_link_options(${sanitizers})
    # For the few tests that cannot run beside a sanitizer's shadow memory.
    add_compile_definitions(VIHKURA_SANITIZED)
endif()
