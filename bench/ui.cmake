# Start-up of the desktop program: from process start to the first painted frame
# of the main window, on the example catalogue and on one with 5,000 grades,
# against a minimal Qt Widgets program that shows one empty QMainWindow.
add_executable(bench_emptywindow ui/emptywindow.cpp)
target_link_libraries(bench_emptywindow PRIVATE Qt6::Widgets)

add_executable(bench_startup ui/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE velmar_testsupport Qt6::Sql)
target_compile_definitions(bench_startup PRIVATE
    VELMARIDENT2_EXE="$<TARGET_FILE:VelmarIdent2>"
    EMPTYWINDOW_EXE="$<TARGET_FILE:bench_emptywindow>")
add_dependencies(bench_startup VelmarIdent2 bench_emptywindow)

# Opening a chromatogram in the window against the engine alone.
add_executable(bench_chromwindow ui/bench_chromwindow.cpp)
target_link_libraries(bench_chromwindow PRIVATE velmar_app velmar_testsupport Qt6::Sql)

# The previewer of a big result report against the tool's report of it:
# peak memory, and memory after closing.
add_executable(bench_previewmemory ui/bench_previewmemory.cpp)
target_link_libraries(bench_previewmemory PRIVATE velmar_ui bench_matchinggrades Qt6::Test)
target_compile_definitions(bench_previewmemory PRIVATE VELMARIDENT_EXE="$<TARGET_FILE:velmarident>"
    MAKECHROM_EXE="$<TARGET_FILE:velmar-makechrom>"
    DIESEL_JSON="${PROJECT_SOURCE_DIR}/examples/chromatograms/diesel.json")
add_dependencies(bench_previewmemory velmarident velmar-makechrom)
