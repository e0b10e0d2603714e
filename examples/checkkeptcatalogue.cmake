# The catalogue beside the executables through three rebuilds: made when
# missing, remade while it is the unchanged example, kept once edited.
#   cmake -DVELMARIDENT=... -DEXAMPLE=example catalogue -DWORK=folder -DPLACE=placeexample.cmake -P checkkeptcatalogue.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/bin")
set(target "${WORK}/bin/velmarbase2.db")

function(place example)
    execute_process(COMMAND ${CMAKE_COMMAND} -DEXAMPLE=${example} -DTARGET=${target}
        -DRECORD=${WORK}/placed-example.sha256 -P ${PLACE}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "placing ${example} failed: ${out}${err}")
    endif()
    set(placed "${out}${err}" PARENT_SCOPE)
endfunction()

function(velmarident)
    execute_process(COMMAND ${VELMARIDENT} ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE err
        OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "velmarident ${ARGN} ended with ${result}: ${err}")
    endif()
endfunction()

function(expect_same file other what)
    file(SHA256 "${file}" a)
    file(SHA256 "${other}" b)
    if(NOT a STREQUAL b)
        message(FATAL_ERROR "${what}: ${file} differs from ${other}")
    endif()
endfunction()

function(expect_said text)
    if(NOT placed MATCHES "${text}")
        message(FATAL_ERROR "the build output does not say \"${text}\": ${placed}")
    endif()
endfunction()

# No catalogue yet: the example is made.
place(${EXAMPLE})
expect_said("made")
expect_same("${target}" "${EXAMPLE}" "the first build")

# A newer example (one more type) replaces the untouched one.
set(newer "${WORK}/newer.db")
file(COPY_FILE "${EXAMPLE}" "${newer}")
velmarident(--db ${newer} export-type --type "Дизельное топливо" ${WORK}/type.xml)
velmarident(--db ${newer} import-type ${WORK}/type.xml --name "Новый тип примера")
place(${newer})
expect_said("remade")
expect_same("${target}" "${newer}" "a rebuild with a newer example")

# The lab edits it; the next rebuild keeps the edit and says so.
velmarident(--db ${target} import-type ${WORK}/type.xml --name "Тип лаборатории")
file(COPY_FILE "${target}" "${WORK}/edited.db")
place(${EXAMPLE})
expect_said("kept as it is")
expect_same("${target}" "${WORK}/edited.db" "a rebuild after an edit")
velmarident(--db ${target} export-type --type "Тип лаборатории" ${WORK}/kept.xml)

file(REMOVE_RECURSE "${WORK}")
