# zt_add_module(NAME SOURCES ... [SSE2_SOURCES ...] [DEPENDS ...])
#
# Makes the static library zt_NAME from the current folder. Only SSE2_SOURCES may use SSE2, and they run only after a
# look at CPU_GetLevel(). They must not instantiate an inline function that other files use too, unless it is always
# inlined: the linker keeps one copy, and it might be theirs.
#
# The build fails when the folder includes a header of a module that is not among its DEPENDS.
function(zt_add_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;SSE2_SOURCES;DEPENDS" ${ARGN})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layering.checked)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS *.h *.cpp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" "-DALLOWED=ztplayer;${name};${ARG_DEPENDS}"
                -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${files}
        COMMENT "Checking the includes of ${name}"
        VERBATIM)

    add_library(zt_${name} STATIC ${ARG_SOURCES} ${ARG_SSE2_SOURCES} ${stamp})
    target_include_directories(zt_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    list(TRANSFORM ARG_DEPENDS PREPEND zt_)
    target_link_libraries(zt_${name} PUBLIC ${ARG_DEPENDS})
    set_property(SOURCE ${ARG_SSE2_SOURCES} APPEND PROPERTY COMPILE_OPTIONS -msse2)
endfunction()

# Adds the folder of every module that has one below the current folder.
function(zt_add_module_folders)
    foreach(module IN LISTS ZT_MODULES)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${module})
            add_subdirectory(${module})
        endif()
    endforeach()
endfunction()
