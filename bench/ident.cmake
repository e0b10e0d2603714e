# Identification benchmarks: comparing all grades of a big type against reading
# its rows and on a server against a file, and batch identification against
# reading the files with cat.
# The big type both comparison benchmarks fill.
add_library(velmar_bench_bigtype STATIC ident/bigtype.cpp ident/bigtype.h)
target_include_directories(velmar_bench_bigtype PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ident)
target_link_libraries(velmar_bench_bigtype PUBLIC velmar_testsupport Qt6::Sql)

add_executable(bench_allmixcompare ident/bench_allmixcompare.cpp)
target_link_libraries(bench_allmixcompare PRIVATE velmar_bench_bigtype)

# The same comparison on a server catalogue (a server of its own, Unix socket)
# against a file.
add_executable(bench_servercompare ident/bench_servercompare.cpp)
target_link_libraries(bench_servercompare PRIVATE velmar_bench_bigtype)

add_executable(bench_identifybatch ident/bench_identifybatch.cpp)
target_link_libraries(bench_identifybatch PRIVATE velmar_testsupport Qt6::Sql)
target_compile_definitions(bench_identifybatch PRIVATE
    VELMARIDENT_EXE="$<TARGET_FILE:velmarident>")
add_dependencies(bench_identifybatch velmarident)
