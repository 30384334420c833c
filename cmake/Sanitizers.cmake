# Sanitizer builds apply to every target, JUCE included, so that instrumented and
# uninstrumented code never meet.
if(LEXAMETER_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "LEXAMETER_FUZZ needs clang (CC=clang CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address)
endif()

if(LEXAMETER_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
endif()
