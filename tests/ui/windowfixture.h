#pragma once

#include "programservices.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tmainidentform.h"

#include <QTemporaryDir>
#include <memory>

class CatalogueGrid;
class CatalogueGridModel;

// The main window on a real catalogue in a temporary folder: the example
// catalogue (four standard types and the user type "Дизельное топливо"), or an
// empty one, built as the program builds it: the services first
// (ProgramServices), then the window over their controllers. The window
// remembers its settings in the test program's own settings folder
// (useTestSettings), emptied for every fixture; `storedType` is the type
// remembered from the last run.
class WindowFixture
{
public:
    enum class Catalogue { Example, Empty };

    explicit WindowFixture(Catalogue catalogue = Catalogue::Example,
                           const QString &storedType = QString());
    ~WindowFixture();

    // Makes the named type current, as a move of the types table by code does.
    void selectType(const QString &name);
    // Chooses a page as the user does.
    void choosePage(int page);

    // The table model of a catalogue grid.
    static CatalogueGridModel &model(CatalogueGrid *grid);

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<ProgramServices> services;
    TDBModule *db = nullptr;       // the services' database module
    TChromModule *chrom = nullptr; // the services' chromatogram module
    std::unique_ptr<TMainIdentForm> form;
};

// The example catalogue's names.
namespace ExampleNames {
inline const QString lpg = QStringLiteral("Газы углеводородные сжиженные топливные");
inline const QString diesel = QStringLiteral("Дизельное топливо");
} // namespace ExampleNames

// The stored value "Type" of the window's settings; empty when absent.
QString storedType();
// Points the settings of this test program at a temporary folder of its own;
// called once, before any setting is read.
void useTestSettings();
