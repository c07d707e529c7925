# Script: runs COMMAND, and fails unless it exits with STATUS and what it prints matches OUTPUT. When FILE is given, the
# command must write that file, beginning with the bytes whose hexadecimal digits are MAGIC.
cmake_minimum_required(VERSION 3.25)

if(FILE)
    file(REMOVE ${FILE})
endif()

execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status STREQUAL STATUS OR NOT output MATCHES "${OUTPUT}")
    message(FATAL_ERROR "expected status ${STATUS} and '${OUTPUT}', but got ${status} and:\n${output}")
endif()

if(FILE)
    file(READ ${FILE} head LIMIT 4 HEX)
    if(NOT head MATCHES "^${MAGIC}")
        message(FATAL_ERROR "${FILE} begins with ${head}, not ${MAGIC}")
    endif()
endif()
