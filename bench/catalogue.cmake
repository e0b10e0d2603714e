# Catalogue benchmarks: SQLite's quick_check of a big catalogue.
add_executable(bench_quickcheck catalogue/bench_quickcheck.cpp)
target_link_libraries(bench_quickcheck PRIVATE velmar_testsupport Qt6::Sql)
