# Shared libraries the programs open on first use (RuntimeLibrary) instead of
# linking them: their file names are taken here from the libraries found, and
# the package names them among its dependencies, as dpkg-shlibdeps cannot see
# them.
include_guard(GLOBAL)

# Sets out to the SONAME of the first file of libraries whose name starts with
# prefix (the name the dynamic linker finds it by at run time), or to fallback
# when no such file is found or it has no SONAME. Records the library for the
# package's dependencies.
function(velmar_runtime_library out prefix fallback)
    set(soname "")
    set(file "")
    foreach(library IN LISTS ARGN)
        get_filename_component(name "${library}" NAME)
        if(name MATCHES "^${prefix}" AND EXISTS "${library}")
            set(file "${library}")
            break()
        endif()
    endforeach()
    if(file AND CMAKE_OBJDUMP)
        execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${file}"
            OUTPUT_VARIABLE dump ERROR_QUIET RESULT_VARIABLE failed)
        if(NOT failed AND dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
            set(soname "${CMAKE_MATCH_1}")
        endif()
    endif()
    if(NOT soname)
        message(WARNING "No SONAME found for ${prefix} (${file}): loading it as ${fallback}")
        set(soname "${fallback}")
    endif()
    if(file)
        get_filename_component(file "${file}" REALPATH)
    endif()
    get_property(known GLOBAL PROPERTY VELMAR_RUNTIME_LIBRARIES)
    if(NOT "${soname}|${file}" IN_LIST known)
        set_property(GLOBAL APPEND PROPERTY VELMAR_RUNTIME_LIBRARIES "${soname}|${file}")
    endif()
    set(${out} "${soname}" PARENT_SCOPE)
endfunction()

# Sets out to the Debian dependencies of the libraries recorded above: the
# package that holds each file, with the version its shlibs file asks for
# ("libpq5 (>= 15.20)"), as dpkg-shlibdeps would have written it.
function(velmar_runtime_library_depends out)
    get_property(libraries GLOBAL PROPERTY VELMAR_RUNTIME_LIBRARIES)
    set(depends "")
    foreach(entry IN LISTS libraries)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 soname)
        list(GET fields 1 file)
        set(package "")
        if(file)
            execute_process(COMMAND dpkg-query -S "${file}"
                OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed)
            if(NOT failed AND owner MATCHES "^([^:,]+)(:[^:]+)?: ")
                set(package "${CMAKE_MATCH_1}")
            endif()
        endif()
        if(NOT package)
            message(WARNING "No Debian package found for ${soname}: not among the dependencies")
            continue()
        endif()
        set(dependency "${package}")
        # shlibs lines are "NAME VERSION DEPENDENCY" for libNAME.so.VERSION.
        if(soname MATCHES "^(.+)\\.so\\.(.+)$")
            set(shlib "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
            execute_process(COMMAND dpkg-query --control-show "${package}" shlibs
                OUTPUT_VARIABLE shlibs ERROR_QUIET RESULT_VARIABLE failed)
            string(REPLACE "\n" ";" lines "${shlibs}")
            foreach(line IN LISTS lines)
                string(FIND "${line}" "${shlib}" at)
                if(NOT failed AND at EQUAL 0)
                    string(LENGTH "${shlib}" skip)
                    string(SUBSTRING "${line}" ${skip} -1 dependency)
                    string(STRIP "${dependency}" dependency)
                    break()
                endif()
            endforeach()
        endif()
        list(APPEND depends "${dependency}")
    endforeach()
    list(JOIN depends ", " text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
