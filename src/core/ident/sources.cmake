target_sources(velmar_core PRIVATE
    ident/chromidents.cpp
    ident/chromidents.h
    ident/gradecomparison.cpp
    ident/gradecomparison.h
    ident/identtables.cpp
    ident/identtables.h
    ident/memorytable.h
    ident/methodnames.cpp
    ident/methodnames.h
    ident/tdbmoduleident.cpp
    ident/typegrades.cpp
    ident/typegrades.h
)
