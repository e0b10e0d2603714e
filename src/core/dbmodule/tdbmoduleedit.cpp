// Inserting and deleting types, grades, components and ratios.
#include "tdbmodule.h"

#include "cataloguecolumns.h"
#include "cataloguelists.h"

#include <QVariant>

#include <optional>

namespace {

// A pending edit of the row about to be deleted is dropped first; an appended
// row that was never stored has nothing to delete.
bool dropPendingEdit(TResultSet &set)
{
    // A row being appended is only cancelled and false returned, so the caller deletes nothing.
    if (set.state() == TResultSet::State::Insert) {
        set.cancel();
        return false;
    }
    // Cancelling an edit puts the stored values back in the row, and those are what typeAt and the
    // other readers hand to the store's checked delete.
    if (set.state() == TResultSet::State::Edit)
        set.cancel();
    // A closed or empty set also gives false, so nothing is deleted.
    return set.isActive() && !set.isEmpty();
}

// The current rows of the catalogue's tables as the values read, which the
// store's checked changes compare with what the catalogue holds.
StoredType typeAt(const TResultSet &set)
{
    using namespace CatalogueColumns;
    return {set.asInt(Theme), set.asString(Name), set.asString(Comment), set.asBool(GostTheme), 0};
}

StoredGrade gradeAt(const TResultSet &set)
{
    using namespace CatalogueColumns;
    return {set.asInt(Mix), set.asInt(Theme), set.asString(Name), set.asString(Comment)};
}

StoredComponent componentAt(const TResultSet &set)
{
    using namespace CatalogueColumns;
    return {set.asInt(Component),   set.asInt(Mix),        set.asString(Name),
            set.asString(GostName), set.asDouble(MinConc), set.asDouble(MaxConc),
            set.asBool(Enabled),    set.asBool(IsGroup)};
}

StoredRatio ratioAt(const TResultSet &set)
{
    using namespace CatalogueColumns;
    return {set.asInt(Divide),     set.asInt(Mix),        set.asInt(CompIndex1),
            set.asInt(CompIndex2), set.asDouble(MinConc), set.asDouble(MaxConc),
            set.asBool(Enabled)};
}

// Deletes the row read through the store; the refusal (another program
// changed or deleted the row meanwhile) is returned, to be thrown once the
// lists are re-read.
template <typename Delete> std::optional<CatalogueError> removeRow(Delete deletion)
{
    // Only a Conflict refusal is caught and returned; any other error is rethrown at once, before
    // the caller re-reads its list.
    try {
        deletion();
    } catch (const CatalogueError &error) {
        if (error.kind() != VelmarError::Kind::Conflict)
            throw;
        return error;
    }
    return std::nullopt;
}

} // namespace

int TDBModule::InsertTheme(const QString &AName, const QString &AComment)
{
    return m_store.addType(AName, AComment);
}

int TDBModule::InsertMix(const QString &AName, const QString &AComment, int ATheme)
{
    return m_store.addGrade(ATheme, AName, AComment);
}

int TDBModule::InsertComponent(int AMix, double AMinConc, double AMaxConc, const QString &AName,
                               const QString &AGostName, bool AEnabled, bool AIsGroup)
{
    // The first field goes in as 0, and the int the store returns is handed back as the result.
    return m_store.addComponent(
        {0, AMix, AName, AGostName, AMinConc, AMaxConc, AEnabled, AIsGroup});
}

int TDBModule::InsertDivide(int AMix, double AMinConc, double AMaxConc, bool AEnabled)
{
    // Without a chosen dividend or divisor the key stays null and the database
    // refuses the ratio.
    const auto chosen = [](const TResultSet &list) {
        return list.isActive() && !list.isEmpty() ? list.asInt(CatalogueColumns::Component) : 0;
    };
    const int key = m_store.addRatio({0, AMix, chosen(m_compListQuery1), chosen(m_compListQuery2),
                                      AMinConc, AMaxConc, AEnabled});
    // The ratio list is re-read so the new ratio shows under the current grade.
    DividesRequery();
    return key;
}

StoredType TDBModule::CurrentTypeRow() const
{
    return typeAt(m_themeTable);
}

StoredGrade TDBModule::CurrentGradeRow() const
{
    return gradeAt(m_mixTable);
}

StoredComponent TDBModule::CurrentComponentRow() const
{
    return componentAt(m_componentTable);
}

StoredRatio TDBModule::CurrentRatioRow() const
{
    return ratioAt(m_divideTable);
}

int TDBModule::InsertEmptyDivide()
{
    // With no current grade, currentKey gives -1, and that value is passed on as the grade key.
    return InsertDivide(currentKey(m_mixTable, CatalogueColumns::Mix), 0, 0, false);
}

void TDBModule::DeleteTheme()
{
    if (!dropPendingEdit(m_themeTable))
        return;
    const std::optional<CatalogueError> refused =
        removeRow([&] { m_store.deleteType(typeAt(m_themeTable)); });
    // The list is re-read before the refusal is thrown, so even a conflicting delete leaves the
    // grid showing what the catalogue now holds.
    m_themeTable.requery();
    if (refused)
        throw *refused;
}

void TDBModule::DeleteMix()
{
    if (!dropPendingEdit(m_mixTable))
        return;
    const std::optional<CatalogueError> refused =
        removeRow([&] { m_store.deleteGrade(gradeAt(m_mixTable)); });
    // MixRequery re-reads the grade list, then the components and ratios of whichever grade is
    // then current.
    MixRequery();
    if (refused)
        throw *refused;
}

void TDBModule::DeleteComponent()
{
    if (!dropPendingEdit(m_componentTable))
        return;
    const std::optional<CatalogueError> refused =
        removeRow([&] { m_store.deleteComponent(componentAt(m_componentTable)); });
    ComponentsRequery();
    // The ratios that used the component went with it.
    DividesRequery();
    if (refused)
        throw *refused;
}

void TDBModule::DeleteDivide()
{
    if (!dropPendingEdit(m_divideTable))
        return;
    const std::optional<CatalogueError> refused =
        removeRow([&] { m_store.deleteRatio(ratioAt(m_divideTable)); });
    DividesRequery();
    if (refused)
        throw *refused;
}

void TDBModule::ClearComponents(int AMix)
{
    // The store deletes every component of AMix; the grade's key comes from the caller, not from
    // the grade list.
    m_store.clearComponents(AMix);
    ComponentsRequery();
    // The grade's ratios named its components and went with them.
    DividesRequery();
}

void TDBModule::CreateCompListQuery(bool AFromNew, int AMix)
{
    // The grade is either the passed AMix or the current grade's key, which is -1 when the grade
    // list is empty.
    const int mix = AFromNew ? AMix : currentKey(m_mixTable, CatalogueColumns::Mix);
    // Both end lists are closed and then made to follow the same grade, so the dividend and the
    // divisor are chosen from one grade's components.
    for (TResultSet *list : {&m_compListQuery1, &m_compListQuery2}) {
        list->close();
        CatalogueLists::follow(*list, CatalogueLists::List::RatioEnds, mix);
    }
}

void TDBModule::AddMethodNames(const QStringList &AComponents, const QStringList &AGroups)
{
    const int mix = currentKey(m_mixTable, CatalogueColumns::Mix);
    try {
        m_store.addComponentsFromMethod(mix, AComponents, AGroups);
    } catch (...) {
        ComponentsRequery();
        m_componentTable.last();
        throw;
    }
    ComponentsRequery();
    m_componentTable.last();
}

int TDBModule::RatiosOfCurrentComponent() const
{
    const int component = currentKey(m_componentTable, CatalogueColumns::Component);
    // An empty or closed component list gives 0 without asking the store.
    if (component < 0)
        return 0;
    return m_store.ratiosUsing(component);
}

QList<StoredComponent> TDBModule::CurrentGradeComponents() const
{
    const int mix = currentKey(m_mixTable, CatalogueColumns::Mix);
    if (mix < 0)
        return {};
    return m_store.components(mix);
}

int TDBModule::AddRatio(int ADividend, int ADivisor)
{
    // The ratio is stored with both limits at 0 and disabled; its grade is the current one, -1 if
    // none.
    const int key = m_store.addRatio(
        {0, currentKey(m_mixTable, CatalogueColumns::Mix), ADividend, ADivisor, 0, 0, false});
    DividesRequery();
    return key;
}

bool TDBModule::SetRatioEnds(int ADividend, int ADivisor)
{
    // Both locates run even when the first one fails; the result is true only when both ends were
    // found.
    const bool dividend = m_compListQuery1.isActive()
                          && m_compListQuery1.locate(CatalogueColumns::Component, ADividend);
    const bool divisor = m_compListQuery2.isActive()
                         && m_compListQuery2.locate(CatalogueColumns::Component, ADivisor);
    return dividend && divisor;
}
