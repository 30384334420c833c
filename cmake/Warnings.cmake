# Warnings for the project's own code (JUCE's sources are compiled without them).
add_library(lexameter_warnings INTERFACE)
target_compile_options(lexameter_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align -Wunused -Wnull-dereference)
