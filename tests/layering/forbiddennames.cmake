# Fails when a source file under one of FOLDERS (";"-separated) names one of
# the things matched by PATTERN anywhere, comments included: a forward
# declaration or a type reached through another header is caught as well as
# an include.
# Usage: cmake -DFOLDERS=a;b -DPATTERN=regex -P forbiddennames.cmake
# The folders come as one argument with escaped separators ("a\;b").
# WHAT names what is found in the messages ("name" unless given).
if(NOT WHAT)
    set(WHAT "name")
endif()
string(REPLACE "\\;" ";" folders "${FOLDERS}")
set(offenders "")
foreach(folder ${folders})
    # A folder that is not there would pass unread.
    if(NOT IS_DIRECTORY "${folder}")
        message(FATAL_ERROR "no folder ${folder}")
    endif()
    file(GLOB_RECURSE sources "${folder}/*.cpp" "${folder}/*.h")
    foreach(source ${sources})
        file(STRINGS "${source}" lines REGEX "${PATTERN}")
        foreach(line ${lines})
            list(APPEND offenders "${source}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n" shown)
    message(FATAL_ERROR "forbidden ${WHAT}s:\n${shown}")
endif()
message(STATUS "no forbidden ${WHAT} in ${folders}")
