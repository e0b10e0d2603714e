# Puts the example catalogue beside the programs (bin/velmarbase2.db) without
# ever replacing a catalogue someone edited there:
# - no catalogue there: the example is copied;
# - the catalogue is still the example this script put there (its checksum is
#   the one recorded then, and no write-ahead log holds changes): it is replaced
#   by the current example;
# - otherwise it is kept, and the build output says so.
#   cmake -DEXAMPLE=new example -DTARGET=bin/velmarbase2.db -DRECORD=checksum file -P placeexample.cmake
foreach(name EXAMPLE TARGET RECORD)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "placeexample.cmake needs -D${name}=...")
    endif()
endforeach()

file(SHA256 "${EXAMPLE}" example_sum)

function(place_example what)
    foreach(suffix -wal -shm)
        file(REMOVE "${TARGET}${suffix}")
    endforeach()
    file(COPY_FILE "${EXAMPLE}" "${TARGET}")
    file(WRITE "${RECORD}" "${example_sum}\n")
    message(STATUS "${what}: ${TARGET}")
endfunction()

if(NOT EXISTS "${TARGET}")
    place_example("Example catalogue made")
    return()
endif()

file(SHA256 "${TARGET}" placed_sum)
set(recorded "")
if(EXISTS "${RECORD}")
    file(STRINGS "${RECORD}" recorded LIMIT_COUNT 1)
endif()
set(wal_size 0)
if(EXISTS "${TARGET}-wal")
    file(SIZE "${TARGET}-wal" wal_size)
endif()

if(placed_sum STREQUAL recorded AND wal_size EQUAL 0)
    if(NOT placed_sum STREQUAL example_sum)
        place_example("Example catalogue remade from the new example")
    endif()
else()
    message(STATUS "Catalogue ${TARGET} has been changed since the build put the example "
        "there: kept as it is (delete it to get the example again)")
endif()
