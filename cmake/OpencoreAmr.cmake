# Defines the target opencore::amrnb: the system's library on Linux, a static cross build on Windows.
add_library(opencore::amrnb UNKNOWN IMPORTED GLOBAL)

if(WIN32)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/lib/cross-build-amr ${ZT_TRIPLET}
        OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set_target_properties(opencore::amrnb PROPERTIES
        IMPORTED_LOCATION ${prefix}/lib/libopencore-amrnb.a
        INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include)
else()
    find_library(ZT_AMRNB_LIBRARY opencore-amrnb REQUIRED)
    set_target_properties(opencore::amrnb PROPERTIES IMPORTED_LOCATION ${ZT_AMRNB_LIBRARY})
endif()
