/*
 * Builds the main window over a catalogue file made in the fixture's temporary folder, after
 * wiping the settings stored under the program's organisation and name. The services are created
 * first and the window over their controllers; the destructor removes them in the reverse order.
 * The helpers move the types table, switch pages and reach a grid's model.
 */
#include "windowfixture.h"
#include "moduletables.h"

#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "catalogueschema.h"
#include "examplecatalogue.h"

#include <QSettings>
#include <QTabWidget>
#include <QTest>

void useTestSettings()
{
    // A folder of this test program's own: tests running side by side never
    // share a settings file.
    static QTemporaryDir settingsDir;
    // Both formats are redirected, so settings land in this folder whichever format a QSettings
    // object uses.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
}

QString storedType()
{
    QSettings settings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
    return settings.value(QStringLiteral("MainForm/Type")).toString();
}

WindowFixture::WindowFixture(Catalogue catalogue, const QString &type)
{
    {
        // The inner scope ends this QSettings object before the window is built.
        QSettings settings(QStringLiteral("Orvikon"), QStringLiteral("VelmarIdent"));
        // Clearing first means every fixture starts with no stored settings except the optional
        // type.
        settings.clear();
        if (!type.isEmpty())
            settings.setValue(QStringLiteral("MainForm/Type"), type);
    }
    const QString path = dir.filePath(QStringLiteral("velmarbase2.db"));
    if (catalogue == Catalogue::Example)
        ExampleCatalogue::create(path);
    else
        CatalogueSchema::createFile(path);
    services = std::make_unique<ProgramServices>(path, dialogs);
    db = &services->module();
    chrom = &services->chromatogram();
    form = std::make_unique<TMainIdentForm>(services->controllers(), dialogs);
    form->FormCreate();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the main window was not exposed in time");
}

WindowFixture::~WindowFixture()
{
    // The form goes first because it was built over the services' controllers.
    form.reset();
    services.reset();
}

void WindowFixture::selectType(const QString &name)
{
    // QVERIFY returns only from this method, so a missing name fails the test while the caller
    // carries on.
    QVERIFY(ThemeTable(*db).locate(QStringLiteral("Name"), name));
}

void WindowFixture::choosePage(int page)
{
    form->MainPageControl()->setCurrentIndex(page);
}

CatalogueGridModel &WindowFixture::model(CatalogueGrid *grid)
{
    return *grid->gridModel();
}
