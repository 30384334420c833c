# Sanitizer builds apply to every target, JUCE included, so that instrumented and
# uninstrumented code never meet.
if(LEXAMETER_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "LEXAMETER_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    # Undefined behaviour is reported and, with UBSAN_OPTIONS=halt_on_error=1, ends the run; it stays
    # recoverable so that the suppression file can name what lies in JUCE's own code.
    add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()

if(LEXAMETER_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
endif()
