# Report benchmarks: the catalogue report of a big type (preparing against
# drawing to PDF), the result report of 50 matching grades, and the peak
# memory of the tool's result report for 100 to 10,000 matching grades.
add_executable(bench_catalogreport reports/bench_catalogreport.cpp reports/bigcatalogue.cpp
    reports/bigcatalogue.h)
target_link_libraries(bench_catalogreport PRIVATE velmar_testsupport Qt6::Sql)

add_executable(bench_resultreport reports/bench_resultreport.cpp)
target_link_libraries(bench_resultreport PRIVATE velmar_testsupport)

add_library(bench_matchinggrades STATIC reports/matchinggrades.cpp reports/matchinggrades.h)
target_link_libraries(bench_matchinggrades PUBLIC velmar_core Qt6::Core Qt6::Sql)

add_executable(bench_reportmemory reports/bench_reportmemory.cpp)
target_link_libraries(bench_reportmemory PRIVATE bench_matchinggrades)
target_compile_definitions(bench_reportmemory PRIVATE VELMARIDENT_EXE="$<TARGET_FILE:velmarident>"
    MAKECHROM_EXE="$<TARGET_FILE:velmar-makechrom>"
    DIESEL_JSON="${PROJECT_SOURCE_DIR}/examples/chromatograms/diesel.json")
add_dependencies(bench_reportmemory velmarident velmar-makechrom)
