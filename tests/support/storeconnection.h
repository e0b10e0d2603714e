#pragma once

#include "cataloguestore.h"
#include "tdbmodule.h"

#include <QSqlDatabase>

// The connection behind a store, and behind a module's store: fixtures make
// another program's edits over it, and read back what was stored, within the
// same session. The program reaches the catalogue through the store only.
struct StoreConnectionForTests {
    static QSqlDatabase of(const CatalogueStore &store) { return store.db(); }
};

inline QSqlDatabase moduleConnection(const TDBModule &module)
{
    return StoreConnectionForTests::of(module.Store());
}
