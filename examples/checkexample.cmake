# Identifies one example chromatogram against one type of the example catalogue
# and checks the list of matching grades.
#   cmake -DVELMARIDENT=... -DDB=... -DCHROMATOGRAM=... -DTYPE=... -DEXPECTED=a,b -P checkexample.cmake
execute_process(
    COMMAND ${VELMARIDENT} --db ${DB} identify --type ${TYPE} --json ${CHROMATOGRAM}
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "identify ended with ${result}: ${errors}")
endif()
string(JSON count LENGTH "${output}" matches)
set(found "")
if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON name GET "${output}" matches ${i} grade)
        list(APPEND found "${name}")
    endforeach()
endif()
string(REPLACE "," ";" expected "${EXPECTED}")
if(NOT "${found}" STREQUAL "${expected}")
    message(FATAL_ERROR "${CHROMATOGRAM} against \"${TYPE}\": matched \"${found}\", expected \"${expected}\"")
endif()
