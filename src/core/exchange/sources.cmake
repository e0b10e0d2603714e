target_sources(velmar_core PRIVATE
    exchange/exchangeerror.h
    exchange/exchangetypes.h
    exchange/exchangevalue.cpp
    exchange/exchangevalue.h
    exchange/exchangexml.cpp
    exchange/exchangexml.h
    exchange/tdbmoduleexchange.cpp
)
target_sources(velmar_core PRIVATE
    exchange/examplecatalogue.cpp
    exchange/examplecatalogue.h
)
# The example catalogue travels inside the library, so init-db --example works
# wherever the tool is.
qt_add_resources(velmar_core velmar_example_catalogue
    PREFIX /examples
    BASE ${PROJECT_SOURCE_DIR}/examples
    FILES ${PROJECT_SOURCE_DIR}/examples/catalogue.xml
)
