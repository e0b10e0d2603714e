# Precompiled headers: the Qt and standard library headers nearly every source
# includes are parsed once per kind of target instead of once per source.
#
# Each kind has a small host target that precompiles one header of cmake/pch;
# every other target reuses its kind's (REUSE_FROM). GCC uses a precompiled
# header only when the macros it tests are defined as they were when it was
# made, and the Qt headers test the QT_<MODULE>_LIB macros each Qt module
# defines: so a host links the Qt modules its kind links (never more), and a
# target's kind is chosen by the Qt modules it reaches through its links.
# -Winvalid-pch (which CMake adds) with VELMAR_WERROR turns a header that
# could not be used into an error rather than a silent slow build.
#
# velmar_use_precompiled_headers() at the end of the top CMakeLists.txt gives
# every C++ target of the project its kind's header; a target that must not
# have one sets the property VELMAR_NO_PCH.
#
# ccache: the compile launcher sets the sloppiness ccache needs for
# precompiled headers (see the top CMakeLists.txt).

# Clang is stricter (every command-line macro the header saw must match), and
# the test programs' QT_TESTCASE_SOURCEDIR differs by folder, so only GCC
# builds use precompiled headers by default.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(velmar_pch_default ON)
else()
    set(velmar_pch_default OFF)
endif()
option(VELMAR_PCH "Precompile the Qt headers the sources share" ${velmar_pch_default})

set(VELMAR_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# A host: an object library of one empty source that precompiles HEADER with
# the Qt modules LIBS. Built only when a target reuses its header.
function(velmar_pch_host name header)
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${VELMAR_PCH_DIR}/empty.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_precompile_headers(${name} PRIVATE ${VELMAR_PCH_DIR}/${header})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF VELMAR_NO_PCH ON)
endfunction()

# The project's targets in DIR and the folders below it.
function(velmar_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        velmar_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The Qt modules (Core, Gui, Widgets, Test, ...) TARGET reaches through its
# links, directly or through other targets.
function(velmar_qt_modules target out)
    set(modules)
    set(seen)
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue item)
        if(item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^Qt6::([A-Za-z]+)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        get_target_property(type ${item} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${item} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link ${links})
            if(link MATCHES "^\\$<LINK_ONLY:(.+)>$")
                set(link ${CMAKE_MATCH_1})
            endif()
            if(NOT link MATCHES "[$<>]")
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

function(velmar_use_precompiled_headers)
    if(NOT VELMAR_PCH)
        return()
    endif()
    # Qt Test defines the folders of each test program's target for
    # QFINDTESTDATA, and its header tests them: one precompiled Qt Test header
    # could not serve programs in different folders. No test here finds its
    # data that way (the data is written by the tests or named by absolute
    # paths), so those two macros go.
    get_target_property(test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
    list(FILTER test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
    set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${test_definitions})

    set(velmar_pch_core_modules Core)
    set(velmar_pch_gui_modules Core Gui Sql)
    set(velmar_pch_test_modules Core Gui Sql Concurrent Test)
    velmar_pch_host(velmar_pch_core core.h Qt6::Core)
    velmar_pch_host(velmar_pch_gui gui.h Qt6::Core Qt6::Gui Qt6::Sql)
    velmar_pch_host(velmar_pch_test test.h Qt6::Core Qt6::Gui Qt6::Sql Qt6::Concurrent Qt6::Test)
    set(with_widgets OFF)
    if(TARGET Qt6::Widgets AND TARGET Qt6::Charts AND TARGET Qt6::PrintSupport)
        set(with_widgets ON)
        set(widgets Qt6::Core Qt6::Gui Qt6::Sql Qt6::Concurrent Qt6::Widgets Qt6::Charts
            Qt6::PrintSupport)
        set(velmar_pch_widgets_modules Core Gui Sql Concurrent Widgets Charts PrintSupport)
        set(velmar_pch_widgetstest_modules ${velmar_pch_widgets_modules} Test)
        velmar_pch_host(velmar_pch_widgets widgets.h ${widgets})
        velmar_pch_host(velmar_pch_widgetstest widgetstest.h ${widgets} Qt6::Test)
    endif()

    velmar_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(skip ${target} VELMAR_NO_PCH)
        if(skip OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$"
           OR target MATCHES "_resources_[0-9]+$")
            continue()
        endif()
        velmar_qt_modules(${target} modules)
        if(NOT "Core" IN_LIST modules)
            continue()
        endif()
        # Qt Test's header tests QT_NETWORK_LIB, which no host defines: a test
        # program with Qt Network takes the header without Qt Test.
        set(with_test OFF)
        if("Test" IN_LIST modules AND NOT "Network" IN_LIST modules)
            set(with_test ON)
        endif()
        if(with_widgets AND "Widgets" IN_LIST modules)
            set(host velmar_pch_widgets)
            if(with_test)
                set(host velmar_pch_widgetstest)
            endif()
        elseif(with_test)
            set(host velmar_pch_test)
        elseif("Gui" IN_LIST modules)
            set(host velmar_pch_gui)
        else()
            set(host velmar_pch_core)
        endif()
        # GCC refuses a precompiled header made with Qt modules the target
        # lacks (their QT_<MODULE>_LIB macros differ): such a target, a small
        # benchmark with Qt Widgets alone say, compiles without one.
        set(missing ${${host}_modules})
        list(REMOVE_ITEM missing ${modules})
        if(missing)
            continue()
        endif()
        target_precompile_headers(${target} REUSE_FROM ${host})
        # A program's classes with signals are in its own source, which
        # includes their moc file, so its collected moc file is empty:
        # loading the precompiled header would cost more than it saves.
        get_target_property(automoc ${target} AUTOMOC)
        if(type STREQUAL "EXECUTABLE" AND automoc)
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()
