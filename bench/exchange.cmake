# Exchange file benchmark: reading a 200 MB file into the type tree and importing
# it, and how fast hostile inputs are refused.
add_executable(bench_exchangeread exchange/bench_exchangeread.cpp)
target_link_libraries(bench_exchangeread PRIVATE velmar_exchange)
target_compile_definitions(bench_exchangeread PRIVATE
    VELMARIDENT_EXE="$<TARGET_FILE:velmarident>")
add_dependencies(bench_exchangeread velmarident)
