set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

find_program(ZT_CCACHE ccache)
if(ZT_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        ${ZT_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(ZT_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 finds overlapping copies in plain std::string concatenation (its bug 105651).
    add_compile_options(-Wno-restrict)
endif()

if(WIN32)
    set(ZT_OS win32)
    # One file that needs only Windows' own libraries.
    add_link_options(-static)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        # Callers and new threads promise a stack that is aligned to 4 bytes only.
        add_compile_options(-mstackrealign)
        # The heap aligns to 8 bytes, but GCC assumes 16 unless told: SSE2 code would fault on every other object.
        add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-faligned-new=8>)
    endif()
else()
    set(ZT_OS linux)
endif()

if(ZT_SANITIZERS)
    add_compile_options(-fsanitize=${ZT_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${ZT_SANITIZERS})
endif()
if(ZT_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
