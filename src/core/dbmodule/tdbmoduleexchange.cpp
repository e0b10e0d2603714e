// The exchange of types of the database module: export to and import from the
// exchange file, and the duplication of a type.
#include "catalogueerror.h"
#include "exchangexml.h"
#include "tdbmodule.h"

#include <QSqlError>

namespace {

// The longest name a copied type gets.
constexpr int CopyNameLength = 99;

// Types, grades and components are never created without a name (the
// catalogue refuses an empty one): an absent or empty name in the file becomes
// a single space.
QString nameOrBlank(const QString &name)
{
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

} // namespace

QList<ExchangeTheme> TDBModule::ExchangeThemes(bool AOnlyCurrent)
{
    // The walk moves the cursors as a user would: every move of the grade
    // cursor re-reads the components and ratios of that grade.
    // A pending grid edit is stored (or, refused, reported and undone) first:
    // the moves below would otherwise stop at it or re-read over it, and the
    // written type would lack grades or components.
    CheckBrowseModeAll();
    QList<ExchangeTheme> themes;
    if (ThemeTable.isEmpty())
        return themes;
    if (!AOnlyCurrent)
        ThemeTable.first();
    for (;;) {
        ExchangeTheme theme;
        theme.name = ThemeTable.asString(QStringLiteral("Name"));
        theme.comment = ThemeTable.asString(QStringLiteral("Comment"));
        theme.gostTheme = ThemeTable.asBool(QStringLiteral("GostTheme"));
        for (bool mixRow = MixTable.first(); mixRow; mixRow = MixTable.next()) {
            ExchangeMix mix;
            mix.name = MixTable.asString(QStringLiteral("Name"));
            mix.comment = MixTable.asString(QStringLiteral("Comment"));
            for (bool row = ComponentTable.first(); row; row = ComponentTable.next()) {
                ExchangeComponent component;
                component.minConc = ComponentTable.asDouble(QStringLiteral("MinConc"));
                component.maxConc = ComponentTable.asDouble(QStringLiteral("MaxConc"));
                component.name = ComponentTable.asString(QStringLiteral("Name"));
                component.gostName = ComponentTable.asString(QStringLiteral("GostName"));
                component.enabled = ComponentTable.asBool(QStringLiteral("Enabled"));
                component.isGroup = ComponentTable.asBool(QStringLiteral("IsGroup"));
                mix.components.append(component);
            }
            for (bool row = DivideTable.first(); row; row = DivideTable.next()) {
                ExchangeDivide divide;
                divide.minConc = DivideTable.asDouble(QStringLiteral("MinConc"));
                divide.maxConc = DivideTable.asDouble(QStringLiteral("MaxConc"));
                divide.name1 = DivideTable.asString(QStringLiteral("Name1"));
                divide.name2 = DivideTable.asString(QStringLiteral("Name2"));
                divide.enabled = DivideTable.asBool(QStringLiteral("Enabled"));
                divide.isGroup1 = DivideTable.asBool(QStringLiteral("IsGroup1"));
                divide.isGroup2 = DivideTable.asBool(QStringLiteral("IsGroup2"));
                mix.divides.append(divide);
            }
            theme.mixes.append(mix);
        }
        themes.append(theme);
        // The type cursor ends on the type after the last one written (or on
        // the last type), as after any walk.
        const bool moved = ThemeTable.next();
        if (AOnlyCurrent || !moved)
            break;
    }
    return themes;
}

void TDBModule::ExportUserTypes(const QString &AFileName, bool AOnlyCurrent)
{
    ExchangeXml::writeFile(AFileName, ExchangeThemes(AOnlyCurrent));
}

void TDBModule::ImportUserType(const QString &AFileName, bool ACopyMode, const QString &ANewName)
{
    // The whole file is read and checked before the catalogue is touched.
    ImportThemes(ExchangeXml::readFile(AFileName), ACopyMode, ANewName);
}

QList<int> TDBModule::ImportThemes(const QList<ExchangeTheme> &AThemes, bool ACopyMode,
                                   const QString &ANewName)
{
    // A pending edit of a grid is stored first, so that it is not taken into
    // the import's transaction and undone with it.
    CheckBrowseModeAll();

    QSqlDatabase db = IdentConnect();
    if (!db.transaction())
        throw CatalogueError(db.lastError().text());
    QList<int> keys;
    try {
        for (const ExchangeTheme &theme : AThemes) {
            // Every imported type is a user type, whatever the file says.
            const int themeKey =
                InsertTheme(nameOrBlank(ACopyMode ? ANewName : theme.name), theme.comment);
            keys.append(themeKey);
            for (const ExchangeMix &mix : theme.mixes)
                ImportMix(mix, themeKey);
        }
        if (!db.commit())
            throw CatalogueError(db.lastError().text());
    } catch (...) {
        db.rollback();
        // The ratio list of the current grade was re-read inside the
        // transaction; read it again without what was undone.
        DividesRequery();
        throw;
    }

    ThemeTable.requery();
    ThemeTable.last();
    MixRequery();
    return keys;
}

void TDBModule::ImportMix(const ExchangeMix &AMix, int ATheme)
{
    const int mixKey = InsertMix(nameOrBlank(AMix.name), AMix.comment, ATheme);
    // All components first, so a ratio finds its ends whatever the order of
    // the elements in the file. No range or duplicate check: values as read.
    for (const ExchangeComponent &c : AMix.components)
        InsertComponent(mixKey, c.minConc, c.maxConc, nameOrBlank(c.name), c.gostName, c.enabled,
                        c.isGroup);
    if (AMix.divides.isEmpty())
        return;

    // A ratio end is the first component of the grade with that method name,
    // ignoring letter case; a ratio with an end that is not there is dropped.
    CreateCompListQuery(true, mixKey);
    for (const ExchangeDivide &d : AMix.divides) {
        if (CompListQuery1.locate(QStringLiteral("Name"), nameOrBlank(d.name1), Qt::CaseInsensitive)
            && CompListQuery2.locate(QStringLiteral("Name"), nameOrBlank(d.name2),
                                     Qt::CaseInsensitive))
            InsertDivide(mixKey, d.minConc, d.maxConc, d.enabled);
    }
}

void TDBModule::CopyCurrentPosition(const QString &AName)
{
    // The copy goes from the catalogue to the catalogue without a file in
    // between, at full precision.
    const QList<ExchangeTheme> themes = ExchangeThemes(true);
    ImportThemes(themes, true, AName.left(CopyNameLength));
}
