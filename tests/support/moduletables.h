#pragma once

#include "tdbmodule.h"

// The database module's memory tables and lists as a fixture needs them: rows
// put in by hand (an earlier chromatogram's, an earlier result) and the
// ratio dialog's cursors moved by name. The program itself changes them only
// through the module's operations.
struct ModuleTablesForTests {
    static InMixTable &inMix(TDBModule &module) { return module.m_inMix; }
    static InDBTable &inDB(TDBModule &module) { return module.m_inDB; }
    static ResultMemoryTable &results(TDBModule &module) { return module.m_resultTable; }
    static TResultSet &compList1(TDBModule &module) { return module.m_compListQuery1; }
    static TResultSet &compList2(TDBModule &module) { return module.m_compListQuery2; }
    static TThemeMemoryList &themeMemoryList(TDBModule &module) { return module.m_themeMemoryList; }
    static TResultSet &page(TDBModule &module, TDBModule::Page page) { return module.page(page); }
    static CatalogueStore &store(TDBModule &module) { return module.m_store; }
};
// The four lists of the catalogue pages, to move and edit as a fixture needs
// (the program does it through the module's page operations).
inline TResultSet &ThemeTable(TDBModule &module)
{
    return ModuleTablesForTests::page(module, TDBModule::Page::Types);
}
inline TResultSet &MixTable(TDBModule &module)
{
    return ModuleTablesForTests::page(module, TDBModule::Page::Grades);
}
inline TResultSet &ComponentTable(TDBModule &module)
{
    return ModuleTablesForTests::page(module, TDBModule::Page::Components);
}
inline TResultSet &DivideTable(TDBModule &module)
{
    return ModuleTablesForTests::page(module, TDBModule::Page::Ratios);
}

// The module's store, to change the catalogue through as a fixture needs (the
// program hands the store it built to the controllers).
inline CatalogueStore &storeOf(TDBModule &module)
{
    return ModuleTablesForTests::store(module);
}
