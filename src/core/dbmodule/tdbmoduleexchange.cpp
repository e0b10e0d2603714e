// The exchange of types of the database module: export to and import from the
// exchange file, and the duplication of a type. The type trees go between the
// catalogue and the file through statements; the cursors move once at the end.
#include "cataloguecolumns.h"
#include "catalogueconnection.h"
#include "exchangexml.h"
#include "tdbmodule.h"

namespace {

// The longest name a copied type gets.
constexpr int CopyNameLength = 99;

} // namespace

QList<int> TDBModule::exchangeKeys(bool AOnlyCurrent)
{
    // A pending grid edit is stored (or, refused, reported and undone) first,
    // so the written type holds what the grids show.
    CheckBrowseModeAll();
    if (!m_themeTable.isActive() || m_themeTable.isEmpty())
        return {};
    QList<int> keys;
    if (AOnlyCurrent) {
        keys.append(m_themeTable.asInt(CatalogueColumns::Theme));
    } else {
        const int column = m_themeTable.fieldIndex(CatalogueColumns::Theme);
        for (int row = 0; row < m_themeTable.recordCount(); ++row)
            keys.append(m_themeTable.valueAt(row, column).toInt());
    }
    return keys;
}

QList<ExchangeTheme> TDBModule::ExchangeThemes(bool AOnlyCurrent)
{
    return m_store.exportTypes(exchangeKeys(AOnlyCurrent));
}

void TDBModule::ExportUserTypes(const QString &AFileName, bool AOnlyCurrent)
{
    // The store keeps the file from taking the place of the catalogue.
    m_store.exportToFile(exchangeKeys(AOnlyCurrent), AFileName);
    // Where the walk over the types ends: on the type after the one written,
    // or on the last type. The grades of that type are read once.
    if (AOnlyCurrent)
        m_themeTable.next();
    else if (m_themeTable.recNo() != m_themeTable.recordCount())
        m_themeTable.last();
}

QList<int> TDBModule::ImportUserType(const QString &AFileName, bool ACopyMode,
                                     const QString &ANewName)
{
    // The whole file is read and checked before the catalogue is touched.
    return ImportThemes(ExchangeXml::readFile(AFileName), ACopyMode, ANewName);
}

QList<int> TDBModule::ImportThemes(const QList<ExchangeTheme> &AThemes, bool ACopyMode,
                                   const QString &ANewName)
{
    // A pending edit of a grid is stored first, so that it is not taken into
    // the import's transaction and undone with it.
    CheckBrowseModeAll();
    const QList<int> keys = m_store.importTypesAsNew(
        AThemes, ACopyMode ? std::optional<QString>(ANewName) : std::nullopt);

    // The type list is read again and the cursor put on the type created last;
    // its grades, components and ratios are read once, at that move.
    m_chainHeld = true;
    try {
        m_themeTable.requery();
    } catch (...) {
        m_chainHeld = false;
        throw;
    }
    m_chainHeld = false;
    m_themeTable.last();
    return keys;
}

void TDBModule::ImportMix(const ExchangeMix &AMix, int ATheme)
{
    m_store.importGrade(AMix, ATheme);
}

void TDBModule::CopyCurrentPosition(const QString &AName)
{
    // The copy goes from the catalogue to the catalogue without a file in
    // between, at full precision.
    ImportThemes(ExchangeThemes(true), true, AName.left(CopyNameLength));
}
