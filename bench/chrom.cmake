# bench_chromload: loading a chromatogram of 10 channels × 1,000,000 samples
# against reading the same file's bytes with one read loop, and the peak memory
# of the load. Build with -DVELMAR_BENCH=ON -DCMAKE_BUILD_TYPE=Release.
add_executable(bench_chromload chrom/bench_chromload.cpp)
target_link_libraries(bench_chromload PRIVATE velmar_testsupport)
