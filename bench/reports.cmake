# Report benchmarks: the catalogue report of a big type (preparing against
# drawing to PDF) and the result report of 50 matching grades.
add_executable(bench_catalogreport reports/bench_catalogreport.cpp reports/bigcatalogue.cpp
    reports/bigcatalogue.h)
target_link_libraries(bench_catalogreport PRIVATE velmar_testsupport Qt6::Sql)

add_executable(bench_resultreport reports/bench_resultreport.cpp)
target_link_libraries(bench_resultreport PRIVATE velmar_testsupport)
