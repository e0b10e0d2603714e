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
};
