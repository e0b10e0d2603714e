target_sources(velmar_core PRIVATE
    exchange/exchangeerror.h
    exchange/exchangetypes.h
    exchange/exchangevalue.cpp
    exchange/exchangevalue.h
    exchange/exchangexml.cpp
    exchange/exchangexml.h
    exchange/tdbmoduleexchange.cpp
)
