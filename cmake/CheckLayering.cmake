# Script: fails when one of FILES includes "MODULE/..." and MODULE is not in ALLOWED.
cmake_minimum_required(VERSION 3.25)

foreach(file IN LISTS FILES)
    file(STRINGS ${file} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^/\"]*).*" "\\1" module "${line}")
        if(NOT module IN_LIST ALLOWED)
            message(SEND_ERROR "${file}: ${line}: this module does not depend on ${module}")
        endif()
    endforeach()
endforeach()
