# Script: runs COMMAND, which must record the live stream of PICTURES pictures into the ASF file RECORDING, and fails
# unless ffprobe finds one sample for each picture with times that rise, and ffmpeg reads the file without a word.
cmake_minimum_required(VERSION 3.25)

file(REMOVE ${RECORDING})
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the recording failed with ${status}:\n${output}")
endif()

execute_process(COMMAND ffprobe -v error -select_streams v -show_entries packet=dts_time -of csv=p=0 ${RECORDING}
    RESULT_VARIABLE status OUTPUT_VARIABLE times ERROR_VARIABLE complaints)
if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
    message(FATAL_ERROR "ffprobe cannot read ${RECORDING}: ${status}\n${complaints}")
endif()
string(STRIP "${times}" times)
string(REPLACE "\n" ";" times "${times}")
list(LENGTH times samples)
if(NOT samples EQUAL PICTURES)
    message(FATAL_ERROR "${RECORDING} holds ${samples} samples, not ${PICTURES}: ${times}")
endif()
set(previous -1)
foreach(time IN LISTS times)
    if(NOT time GREATER previous)
        message(FATAL_ERROR "in ${RECORDING} a sample at ${time} s follows one at ${previous} s: ${times}")
    endif()
    set(previous ${time})
endforeach()

execute_process(COMMAND ffmpeg -nostdin -v error -i ${RECORDING} -f null - OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT said STREQUAL "")
    message(FATAL_ERROR "ffmpeg, reading ${RECORDING}, says:\n${said}")
endif()
