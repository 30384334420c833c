# JUCE 7.0.5 from Debian's juce-modules-source. The modules are compiled once, into two
# static libraries: an audio one without any GUI module, which the measurement engine
# links, and a GUI one on top of it for the processor, look-and-feel, editor and program.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)

set(LEXAMETER_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_INCLUDE_FLAC_CODE=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

set(LEXAMETER_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors)

# JUCE's module targets hand their sources to every target that links them, also through
# their dependencies. The sources are taken off the module targets here, so that linking a
# module brings only its settings, and each library below compiles exactly the modules named.
foreach(module IN LISTS LEXAMETER_JUCE_MODULES)
    get_target_property(sources ${module} INTERFACE_SOURCES)
    set(LEXAMETER_JUCE_SOURCES_${module} "${sources}" CACHE INTERNAL "")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()

# Builds a static library from the given JUCE modules. Linking a module target now brings
# only its include paths, definitions and system libraries, and these pass on to every
# target that links the library, so all code sees the modules configured alike.
function(lexameter_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS;LINK" ${ARGN})
    add_library(${name} STATIC)
    foreach(module IN LISTS ARG_MODULES)
        target_sources(${name} PRIVATE ${LEXAMETER_JUCE_SOURCES_${module}})
        target_link_libraries(${name} PUBLIC juce::${module})
    endforeach()
    target_link_libraries(${name} PUBLIC juce::juce_recommended_config_flags ${ARG_LINK})
    target_compile_definitions(${name} PUBLIC ${LEXAMETER_JUCE_DEFINITIONS} ${ARG_DEFINITIONS})
    target_compile_features(${name} PUBLIC cxx_std_17)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()

lexameter_add_juce_library(lexameter_juce_audio
    MODULES juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats
    LINK PkgConfig::FLAC PkgConfig::ZLIB)

lexameter_add_juce_library(lexameter_juce_gui
    MODULES juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors
    LINK lexameter_juce_audio juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
