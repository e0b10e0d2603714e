# Fails when a source file under one of FOLDERS (";"-separated) includes one of
# the headers matched by PATTERN: the tool and the controllers work through the
# catalogue store and the module, never on result sets or SQL of their own.
# Usage: cmake -DFOLDERS=a;b -DPATTERN=regex -P forbiddenincludes.cmake
# The folders come as one argument with escaped separators ("a\;b").
string(REPLACE "\\;" ";" folders "${FOLDERS}")
set(offenders "")
foreach(folder ${folders})
    # A folder that is not there would pass unread.
    if(NOT IS_DIRECTORY "${folder}")
        message(FATAL_ERROR "no folder ${folder}")
    endif()
    file(GLOB_RECURSE sources "${folder}/*.cpp" "${folder}/*.h")
    foreach(source ${sources})
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${PATTERN})[>\"]")
        foreach(line ${lines})
            list(APPEND offenders "${source}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n" shown)
    message(FATAL_ERROR "forbidden includes:\n${shown}")
endif()
message(STATUS "no forbidden include in ${folders}")
