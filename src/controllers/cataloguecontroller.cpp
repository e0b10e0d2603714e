// The commands that change the catalogue: adding and deleting records of a
// catalogue page, duplicating a type, deleting every component of a grade,
// adding the method's names, synchronising names across types, importing and
// exporting a type.
//
// Every change goes through runChange: a refusal of the database (a rejected
// value, a locked or read-only file) or a bad exchange file is shown once with
// its own message, and the operations called either complete or leave the
// catalogue as it was.
#include "cataloguecontroller.h"

#include "cataloguecolumns.h"
#include "catalogueerror.h"
#include "columnheadings.h"
#include "connectioncontroller.h"
#include "dialogs.h"
#include "exchangeerror.h"
#include "filewriteerror.h"
#include "numberformat.h"
#include "tdbmodule.h"

#include <QFileInfo>
#include <QSet>

namespace {

const QString typeNameCaption = QStringLiteral("Введите название типа");
const QString typeNamePrompt = QStringLiteral("Тип");
const QString addOnlyUserTypes =
    QStringLiteral("Разрешено добавление только в пользовательские типы");
const QString deleteOnlyUserTypes =
    QStringLiteral("Разрешено удаление только в типах, добавленных пользователем");
const QString noTypes = QStringLiteral("Список типов пуст!");
const QString noGrades = QStringLiteral("Список сортов пуст!");
const QString emptyOrRepeatedText =
    QStringLiteral("Невозможно внести значение в базу. Пустое или повторяющееся значение");
const QString importFilter = QStringLiteral("Файлы *.xml (*.xml)");
const QString exportFilter = QStringLiteral("Файлы XML (*.xml)");

using ModulePage = TDBModule::Page;

// The next record's number as text: the page's row count plus one.
QString nextNumber(const TDBModule &module, ModulePage page)
{
    return QString::number(module.PageRowCount(page) + 1);
}

// «…»: a name inside a step's name.
QString quoted(const QString &name)
{
    return QStringLiteral("«%1»").arg(name);
}

// A value as a step's name shows it: numbers with the decimal comma, long texts cut.
QString shown(double value)
{
    return NumberFormat::formatGeneral(value);
}

QString shown(bool value)
{
    return value ? QStringLiteral("да") : QStringLiteral("нет");
}

QString shown(const QString &value)
{
    constexpr int Longest = 30;
    return value.size() > Longest ? value.left(Longest - 1) + QChar(0x2026) : value;
}

// "Максимал. Бензол 6 → 5": the column's heading, the row, the value before
// and after. A name's own change leaves the row out (it is the value).
template <typename Value>
QString cellEdit(const QString &column, const QString &row, const Value &was, const Value &now)
{
    const QString change = QStringLiteral("%1 → %2").arg(shown(was), shown(now));
    return row.isEmpty() ? QStringLiteral("%1 %2").arg(column, change)
                         : QStringLiteral("%1 %2 %3").arg(column, row, change);
}

QString cellEditName(const CatalogueRows &was, const CatalogueRows &now, const QString &label)
{
    namespace C = CatalogueColumns;
    const auto heading = ColumnHeadings::of;
    const QString nameColumn = heading(CatalogueTables::Themes, C::Name);
    const QString comment = heading(CatalogueTables::Themes, C::Comment);
    const QString off = heading(CatalogueTables::Components, C::Enabled);
    const QString low = heading(CatalogueTables::Components, C::MinConc);
    const QString high = heading(CatalogueTables::Components, C::MaxConc);
    if (!was.types.isEmpty() && !now.types.isEmpty()) {
        const StoredType &a = was.types.first();
        const StoredType &b = now.types.first();
        if (a.name != b.name)
            return cellEdit(nameColumn, {}, a.name, b.name);
        if (a.comment != b.comment)
            return cellEdit(comment, a.name, a.comment, b.comment);
        return cellEdit(heading(CatalogueTables::Themes, C::GostTheme), a.name, a.user, b.user);
    }
    if (!was.grades.isEmpty() && !now.grades.isEmpty()) {
        const StoredGrade &a = was.grades.first();
        const StoredGrade &b = now.grades.first();
        if (a.name != b.name)
            return cellEdit(nameColumn, {}, a.name, b.name);
        return cellEdit(comment, a.name, a.comment, b.comment);
    }
    if (!was.components.isEmpty() && !now.components.isEmpty()) {
        const StoredComponent &a = was.components.first();
        const StoredComponent &b = now.components.first();
        if (a.name != b.name)
            return cellEdit(heading(CatalogueTables::Components, C::Name), {}, a.name, b.name);
        if (a.gostName != b.gostName)
            return cellEdit(heading(CatalogueTables::Components, C::GostName), {}, a.gostName,
                            b.gostName);
        if (a.minConc != b.minConc)
            return cellEdit(low, a.name, a.minConc, b.minConc);
        if (a.maxConc != b.maxConc)
            return cellEdit(high, a.name, a.maxConc, b.maxConc);
        if (a.isGroup != b.isGroup)
            return cellEdit(heading(CatalogueTables::Components, C::IsGroup), a.name, a.isGroup,
                            b.isGroup);
        return cellEdit(off, a.name, a.enabled, b.enabled);
    }
    if (!was.ratios.isEmpty() && !now.ratios.isEmpty()) {
        const StoredRatio &a = was.ratios.first();
        const StoredRatio &b = now.ratios.first();
        if (a.minConc != b.minConc)
            return cellEdit(low, label, a.minConc, b.minConc);
        if (a.maxConc != b.maxConc)
            return cellEdit(high, label, a.maxConc, b.maxConc);
        return cellEdit(off, label, a.enabled, b.enabled);
    }
    return QStringLiteral("Изменение записи");
}

// The current ratio as the grid names it: "Бензол/Толуол".
QString ratioLabel(const TDBModule &module)
{
    if (!module.PageHasRow(ModulePage::Ratios))
        return {};
    return module.PageText(ModulePage::Ratios, CatalogueColumns::Name1) + QLatin1Char('/')
           + module.PageText(ModulePage::Ratios, CatalogueColumns::Name2);
}

QString currentName(const TDBModule &module, ModulePage page)
{
    return module.PageText(page, CatalogueColumns::Name);
}

} // namespace

CatalogueController::CatalogueController(TDBModule &module, CatalogueUndo &undo, Dialogs &dialogs,
                                         QObject *parent)
    : QObject(parent)
    , m_module(module)
    , m_dialogs(dialogs)
    , m_standardType([] { return false; })
    , m_undo(undo)
{
    watchGridEdits();
    // An edit the catalogue refused (in a grid or in a command): the row is
    // back at its stored values, and the reason is shown.
    connect(&m_module, &TDBModule::editRefused, this, [this](const VelmarError &error) {
        ++m_refusedEdits;
        m_dialogs.show(error);
    });
}

void CatalogueController::setStandardTypeRule(std::function<bool()> standardType)
{
    m_standardType = standardType ? std::move(standardType) : [] { return false; };
}

const TThemeMemoryList &CatalogueController::nameSyncTypes() const
{
    return m_module.ThemeMemoryList();
}

void CatalogueController::chooseNameSyncType(std::size_t row, bool chosen)
{
    if (row < m_module.ThemeMemoryList().size())
        m_module.SetThemeChosen(row, chosen);
}

void CatalogueController::answerNameSync(bool replace)
{
    m_module.SetReplaceMode(replace);
}

QList<AuditHistory::Entry> CatalogueController::history() const
{
    return m_module.Store().history({}, {});
}

QString CatalogueController::location() const
{
    return m_module.databasePath();
}

StoredIdentity CatalogueController::identity() const
{
    return m_module.Identity();
}

bool CatalogueController::storePendingEdits()
{
    const int refusedBefore = m_refusedEdits;
    try {
        m_module.CheckBrowseModeAll();
    } catch (const CatalogueError &e) {
        // A table without a post-error handler of its own: its row goes back
        // to the stored values as the others' do, and the reason is shown.
        m_module.CancelPendingEdits();
        m_dialogs.show(e);
        return false;
    }
    // An edit kept because the connection to the server is lost is not stored either.
    return m_refusedEdits == refusedBefore && !m_module.EditPending();
}

bool CatalogueController::reconnected(const CatalogueError &error)
{
    return m_connection && m_connection->recover(error) == ServerReconnect::Outcome::Reconnected;
}

void CatalogueController::retriedOnReconnect(const std::function<void()> &action)
{
    try {
        action();
    } catch (const CatalogueError &e) {
        // A connection to the server that broke (the server restarted): once
        // made again, the action is tried once more.
        if (!reconnected(e))
            throw;
        action();
    }
}

bool CatalogueController::writable()
{
    if (!m_module.IsReadOnly())
        return true;
    m_dialogs.error(m_module.ReadOnlyText());
    return false;
}

bool CatalogueController::runChange(const std::function<void()> &change)
{
    // A pending grid edit is stored first (a refusal is reported and the row
    // goes back), so the command works on what is stored.
    storePendingEdits();
    try {
        retriedOnReconnect(change);
        return true;
    } catch (const CatalogueError &e) {
        // A refused empty or repeated name is said as the grids say it; any
        // other refusal (a locked or read-only file) with the database's text.
        m_dialogs.error(e.isEmptyOrRepeatedValue() ? emptyOrRepeatedText : e.message(), e.detail());
    } catch (const ExchangeError &e) {
        m_dialogs.show(e);
    } catch (const FileWriteError &e) {
        m_dialogs.show(e);
    }
    return false;
}

void CatalogueController::addRecord(int page)
{
    if (page > RatiosPage)
        return;
    // On the types page a new type can always be added.
    if (page != TypesPage && m_standardType()) {
        m_dialogs.warning(addOnlyUserTypes);
        return;
    }
    if (page == GradesPage && !m_module.PageHasRow(ModulePage::Types)) {
        m_dialogs.warning(noTypes);
        return;
    }
    if (page >= ComponentsPage && !m_module.PageHasRow(ModulePage::Grades)) {
        m_dialogs.warning(noGrades);
        return;
    }
    if (!writable())
        return;

    switch (page) {
    case TypesPage: {
        // "Cancel" keeps the proposal: a type is added either way.
        const QString proposal = QStringLiteral("Тип №") + nextNumber(m_module, ModulePage::Types);
        const QString name =
            m_dialogs.input(typeNameCaption, typeNamePrompt, proposal).value_or(proposal);
        runRecorded(QStringLiteral("Добавление типа ") + quoted(name), [&] {
            m_module.InsertTheme(name, QString());
            m_module.ReloadTypes();
            m_module.StepOnPage(ModulePage::Types, TDBModule::Step::Last);
        });
        break;
    }
    case GradesPage:
        runRecorded(QStringLiteral("Добавление сорта ")
                        + quoted(nextNumber(m_module, ModulePage::Grades)),
                    [&] {
                        m_module.InsertMix(nextNumber(m_module, ModulePage::Grades), QString(),
                                           m_module.PageKey(ModulePage::Types));
                        m_module.MixRequery();
                        m_module.StepOnPage(ModulePage::Grades, TDBModule::Step::Last);
                    });
        break;
    case ComponentsPage:
        // Both names are the number; the new row is switched off until the
        // user clears its "Выкл." box.
        runRecorded(QStringLiteral("Добавление компонента ")
                        + quoted(nextNumber(m_module, ModulePage::Components)),
                    [&] {
                        const QString name = nextNumber(m_module, ModulePage::Components);
                        m_module.InsertComponent(m_module.PageKey(ModulePage::Grades), 0, 0, name,
                                                 name, true, false);
                        m_module.ComponentsRequery();
                        m_module.StepOnPage(ModulePage::Components, TDBModule::Step::Last);
                    });
        break;
    case RatiosPage:
        if (runChange([&] { m_module.CreateCompListQuery(false, 0); })) {
            if (m_askRatio)
                m_askRatio();
        }
        break;
    default:
        break;
    }
}

void CatalogueController::deleteRecord(int page)
{
    // Standard types keep every record, on every page.
    if (m_standardType()) {
        m_dialogs.warning(deleteOnlyUserTypes);
        return;
    }
    QString question;
    QString name;
    std::function<void()> deletion;
    switch (page) {
    case TypesPage:
        question = QStringLiteral("Вы уверены, что хотите удалить тип?");
        name = QStringLiteral("Удаление типа ") + quoted(currentName(m_module, ModulePage::Types));
        deletion = [this] { m_module.DeleteTheme(); };
        break;
    case GradesPage:
        question = QStringLiteral("Вы уверены, что хотите удалить сорт?");
        name =
            QStringLiteral("Удаление сорта ") + quoted(currentName(m_module, ModulePage::Grades));
        deletion = [this] { m_module.DeleteMix(); };
        break;
    case ComponentsPage:
        question = componentDeletionQuestion();
        name = QStringLiteral("Удаление компонента ")
               + quoted(currentName(m_module, ModulePage::Components));
        deletion = [this] { m_module.DeleteComponent(); };
        break;
    case RatiosPage:
        question = QStringLiteral("Вы уверены, что хотите удалить соотношение?");
        name = QStringLiteral("Удаление соотношения ") + quoted(ratioLabel(m_module));
        deletion = [this] { m_module.DeleteDivide(); };
        break;
    default:
        return;
    }
    if (!writable() || !m_dialogs.confirm(question))
        return;
    runRecorded(name, deletion);
}

QList<StoredComponent> CatalogueController::ratioEnds()
{
    try {
        return m_module.CurrentGradeComponents();
    } catch (const CatalogueError &e) {
        m_dialogs.show(e);
    }
    return {};
}

bool CatalogueController::addRatio(int dividend, int divisor)
{
    return runRecorded(QStringLiteral("Добавление соотношения"),
                       [&] { m_module.AddRatio(dividend, divisor); });
}

QString CatalogueController::componentDeletionQuestion()
{
    // The ratios of the grade that use the component go with it (the catalogue
    // deletes them in cascade): the question says how many.
    int ratios = 0;
    try {
        ratios = m_module.RatiosOfCurrentComponent();
    } catch (const CatalogueError &) {
        // Without the count the question is asked without it; the deletion
        // itself reports what the catalogue says.
    }
    if (ratios == 0)
        return QStringLiteral("Вы уверены, что хотите удалить компонент?");
    // Russian plural: 1, 21 соотношение; 2-4, 22-24 соотношения; else соотношений.
    const int lastTwo = ratios % 100;
    const int last = ratios % 10;
    const char *word = (last == 1 && lastTwo != 11) ? "соотношение"
                       : (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) ? "соотношения"
                                                                                    : "соотношений";
    return QStringLiteral("Вы уверены, что хотите удалить компонент и %1 %2?")
        .arg(ratios)
        .arg(QString::fromUtf8(word));
}

void CatalogueController::duplicateType()
{
    if (!m_module.PageHasRow(ModulePage::Types))
        return;
    if (!writable())
        return;
    // Any type may be duplicated; "Cancel" copies it under its own name.
    const QString current = m_module.PageText(ModulePage::Types, CatalogueColumns::Name);
    const QString name =
        m_dialogs.input(typeNameCaption, typeNamePrompt, current).value_or(current);
    if (name.trimmed().isEmpty()) {
        m_dialogs.warning(QStringLiteral("Имя типа не может быть пустым"));
        return;
    }
    runRecorded(QStringLiteral("Дублирование типа ") + quoted(current) + QStringLiteral(" в ")
                    + quoted(name),
                [&] { m_module.CopyCurrentPosition(name); });
}

void CatalogueController::deleteAllComponents()
{
    // A standard type is reference data: its grades cannot be filled again
    // (nothing can be added to them), so their components are not cleared
    // either, as every other change of a standard type is refused.
    if (m_standardType()) {
        m_dialogs.warning(deleteOnlyUserTypes);
        return;
    }
    if (!writable() || !m_dialogs.confirm(QStringLiteral("Удалить все записи?")))
        return;
    if (!m_module.PageHasRow(ModulePage::Grades))
        return;
    runRecorded(QStringLiteral("Удаление всех компонентов сорта ")
                    + quoted(currentName(m_module, ModulePage::Grades)),
                [this] { m_module.ClearComponents(m_module.PageKey(ModulePage::Grades)); });
}

void CatalogueController::addFromMethod(const QStringList &components, const QStringList &groups)
{
    if (m_standardType()) {
        m_dialogs.warning(addOnlyUserTypes);
        return;
    }
    if (!writable() || !m_dialogs.confirm(QStringLiteral("Добавить компоненты из метода?")))
        return;

    // The names are added in one transaction: a refused row takes back the
    // rows added before it, so the grade gets all the names or none.
    runRecorded(QStringLiteral("Добавление компонентов из метода"),
                [&] { m_module.AddMethodNames(components, groups); });
}

void CatalogueController::synchroniseNames()
{
    if (!writable())
        return;
    if (!runChange([this] { m_module.FillThemeMemoryList(); }))
        return;
    m_module.SetReplaceMode(false);
    if (m_askNameSync)
        m_askNameSync();
    if (!m_module.ReplaceMode())
        return;
    // The dialog leaves the screen before the names are replaced.
    m_module.LetEventsThrough();
    emit pageWanted(ComponentsPage);
    runChange([this] { m_module.ReplaceComponents(); });
}

void CatalogueController::importType()
{
    if (!writable())
        return;
    const QString file = m_dialogs.openFile(QStringLiteral("Импорт типа"), importFilter, QString());
    if (file.isEmpty())
        return;
    // The file is read and checked whole before one transaction writes it:
    // a damaged file changes nothing, and its message names the place.
    runRecorded(QStringLiteral("Импорт типа из ") + quoted(QFileInfo(file).fileName()),
                [&] { m_module.ImportUserType(file, false, QString()); });
}

void CatalogueController::exportType()
{
    QString file = m_dialogs.saveFile(QStringLiteral("Экспорт типа"), exportFilter, QString());
    if (file.isEmpty())
        return;
    // A name typed without an extension gets the exchange file's.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".xml");
    runChange([&] { m_module.ExportUserTypes(file, true); });
}

bool CatalogueController::runRecorded(const QString &name, const std::function<void()> &change)
{
    storePendingEdits();
    const CatalogueStore &store = m_module.Store();
    QSet<int> typesBefore;
    QList<int> scope;
    CatalogueRows before;
    try {
        for (const StoredType &type : store.types())
            typesBefore.insert(type.key);
        if (m_module.PageHasRow(ModulePage::Types))
            scope << m_module.PageKey(ModulePage::Types);
        before = store.rowsOfTypes(scope);
    } catch (const CatalogueError &) {
        // What cannot be read cannot be undone; the change itself reports
        // what the catalogue says.
        return runChange(change);
    }
    if (!runChange(change))
        return false;
    try {
        // The types the change made (added, duplicated, imported) belong to it.
        for (const StoredType &type : store.types())
            if (!typesBefore.contains(type.key))
                scope << type.key;
        m_undo.record(name, before, store.rowsOfTypes(scope));
    } catch (const CatalogueError &) {
        // The change is stored; only its undo step is missing.
    }
    return true;
}

CatalogueRows CatalogueController::currentRow(ModulePage page) const
{
    CatalogueRows rows;
    if (!m_module.PageHasRow(page))
        return rows;
    switch (page) {
    case ModulePage::Types:
        rows.types << m_module.CurrentTypeRow();
        break;
    case ModulePage::Grades:
        rows.grades << m_module.CurrentGradeRow();
        break;
    case ModulePage::Components:
        rows.components << m_module.CurrentComponentRow();
        break;
    case ModulePage::Ratios:
        rows.ratios << m_module.CurrentRatioRow();
        break;
    }
    return rows;
}

void CatalogueController::watchGridEdits()
{
    // The row as read when its edit begins is what the edit changes. Back at
    // browsing, the row holds what was stored (a post) or the values read (a
    // cancel, a refused post): only the first makes a step.
    connect(&m_module, &TDBModule::pageStateChanged, this,
            [this](ModulePage page, TDBModule::PageState state) {
                if (state == TDBModule::PageState::Editing)
                    m_editStart.insert(page, currentRow(page));
                else if (state == TDBModule::PageState::Browsing)
                    gridRowPosted(page);
                else
                    m_editStart.remove(page);
            });
}

void CatalogueController::gridRowPosted(ModulePage page)
{
    const auto start = m_editStart.constFind(page);
    if (start == m_editStart.constEnd())
        return; // not an edit of a stored row
    const CatalogueRows before = *start;
    m_editStart.erase(start);
    const CatalogueRows after = currentRow(page);
    const auto key = [](const CatalogueRows &rows) {
        return !rows.types.isEmpty()        ? rows.types.first().key
               : !rows.grades.isEmpty()     ? rows.grades.first().key
               : !rows.components.isEmpty() ? rows.components.first().key
               : !rows.ratios.isEmpty()     ? rows.ratios.first().key
                                            : 0;
    };
    if (key(before) != key(after))
        return; // the set was re-read onto another row
    const QString label = page == ModulePage::Ratios ? ratioLabel(m_module) : QString();
    m_undo.record(cellEditName(before, after, label), before, after);
}

void CatalogueController::undo()
{
    storePendingEdits();
    if (!m_undo.canUndo() || !writable())
        return;
    try {
        retriedOnReconnect([this] { m_undo.undo(); });
    } catch (const CatalogueError &e) {
        m_dialogs.show(e);
    }
    showStored();
}

void CatalogueController::redo()
{
    storePendingEdits();
    if (!m_undo.canRedo() || !writable())
        return;
    try {
        retriedOnReconnect([this] { m_undo.redo(); });
    } catch (const CatalogueError &e) {
        m_dialogs.show(e);
    }
    showStored();
}

void CatalogueController::showStored()
{
    // Each list re-read where it stands; a row gone leaves its list at the first.
    try {
        m_module.RefreshPages();
    } catch (const CatalogueError &e) {
        m_dialogs.show(e);
    }
}
