# Identification benchmarks: comparing all grades of a big type against reading
# its rows, and batch identification against reading the files with cat.
add_executable(bench_allmixcompare ident/bench_allmixcompare.cpp)
target_link_libraries(bench_allmixcompare PRIVATE velmar_testsupport Qt6::Sql)

add_executable(bench_identifybatch ident/bench_identifybatch.cpp)
target_link_libraries(bench_identifybatch PRIVATE velmar_testsupport Qt6::Sql)
target_compile_definitions(bench_identifybatch PRIVATE
    VELMARIDENT_EXE="$<TARGET_FILE:velmarident>")
add_dependencies(bench_identifybatch velmarident)
