target_sources(velmar_core PRIVATE ident / gradecomparison.cpp ident / gradecomparison.h ident
               / identtables.cpp ident / identtables.h ident / memorytable.h ident
               / methodnames.cpp ident / methodnames.h)
