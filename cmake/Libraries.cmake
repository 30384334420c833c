# A static library of our own: every .cpp of the calling folder, its headers visible to users,
# warnings on. Extra arguments are passed to target_link_libraries.
function(lexameter_add_folder_library name)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/Main\\.cpp$")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE lexameter_warnings)
endfunction()
