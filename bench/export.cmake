# Export benchmark: the big catalogue report written to every export format,
# each against drawing the same pages to PDF.
add_executable(bench_exportformats export/bench_exportformats.cpp reports/bigcatalogue.cpp
    reports/bigcatalogue.h)
target_link_libraries(bench_exportformats PRIVATE velmar_testsupport Qt6::Sql)
