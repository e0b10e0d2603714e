target_sources(velmar_core PRIVATE
    common/dialogs.h
    common/numberformat.cpp
    common/numberformat.h
    common/stderrdialogs.cpp
    common/stderrdialogs.h
)
