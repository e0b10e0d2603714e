# Fails when a source file under one of FOLDERS (";"-separated) includes one of
# the headers matched by PATTERN: the tool and the controllers work through the
# catalogue store and the module, never on result sets or SQL of their own.
# Usage: cmake -DFOLDERS=a;b -DPATTERN=regex -P forbiddenincludes.cmake
# The search is forbiddennames.cmake's, on include lines only.
set(PATTERN "^[ \t]*#[ \t]*include[ \t]*[<\"](${PATTERN})[>\"]")
set(WHAT "include")
include("${CMAKE_CURRENT_LIST_DIR}/forbiddennames.cmake")
